#include "results/ResultsViewGuard.h"

#include "core/BuiltInPages.h"
#include "core/WordListFile.h"
#include "platform/Dialogs.h"
#include "platform/web/BrowserView.h"

#include <QPointer>
#include <QTimer>

namespace dorvanik {

namespace {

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
    if (decision.entryText) {
        QTimer::singleShot(0, &view, [entryText = *decision.entryText] {
            if (!platform::reportIfFailed(appendWordListEntry(entryText, wordListPath()))) {
                platform::showMessage(wordAddedMessage());
            }
        });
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
