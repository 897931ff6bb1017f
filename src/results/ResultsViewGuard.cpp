#include "results/ResultsViewGuard.h"

#include "core/BuiltInPages.h"
#include "core/WordListAppender.h"
#include "core/WordListFile.h"
#include "platform/Dialogs.h"
#include "platform/web/BrowserView.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

namespace dorvanik {

namespace {

// One appender for both views, so that words added from either keep the order they were added in.
// It ends with the application, which waits for an append in flight as it quits, and each append
// is confirmed, or its error reported, once it has ended.
WordListAppender& wordListAppender()
{
    static QPointer<WordListAppender> appender;
    if (!appender) {
        appender = new WordListAppender(QCoreApplication::instance());
        QObject::connect(appender, &WordListAppender::appended, appender,
                         [] { platform::showMessage(wordAddedMessage()); });
        QObject::connect(appender, &WordListAppender::failed, appender,
                         [](const QString&, const QString& message) { platform::showErrorReport(message); });
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, appender,
                         &WordListAppender::finish);
    }
    return *appender;
}

void judge(platform::BrowserView& view, ResultsView which, const QString& serviceBase, const QString& address,
           bool& cancel)
{
    const GuardDecision decision = guardNavigation(address, serviceBase, which);
    if (decision.cancel) {
        cancel = true;
    }
    if (decision.loadPlainOfflinePage) {
        QPointer<platform::BrowserView> target(&view);
        QTimer::singleShot(0, &view, [target] {
            if (target) {
                target->showHtml(plainOfflinePage());
            }
        });
    }
    // Boxes open once the engine has its answer, never from inside its navigation callback.
    if (decision.error) {
        platform::showErrorReportLater(decision.error->message);
    }
    // The append waits for the list's lock and the disk on a thread of its own; its box opens when
    // it has ended, on a later turn of the event loop.
    if (decision.entryText) {
        wordListAppender().append(*decision.entryText, wordListPath());
    }
}

} // namespace

void guardResultsView(platform::BrowserView& view, ResultsView which, const QString& serviceBase)
{
    QObject::connect(&view, &platform::BrowserView::navigationRequested, &view,
                     [&view, which, serviceBase](const QString& address, bool& cancel) {
                         judge(view, which, serviceBase, address, cancel);
                     });
    QObject::connect(&view, &platform::BrowserView::loadFailed, &view,
                     [&view] { view.showHtml(offlinePage()); });
}

} // namespace dorvanik
