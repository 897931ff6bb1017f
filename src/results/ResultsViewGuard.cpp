#include "results/ResultsViewGuard.h"

#include "lookup/BuiltInPages.h"
#include "platform/BrowserView.h"
#include "platform/Dialogs.h"
#include "platform/UserError.h"
#include "word_list/WordListFile.h"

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
    if (decision.error) {
        throw platform::UserError(decision.error->message);
    }
    if (decision.entryText) {
        QTimer::singleShot(0, &view, [entryText = *decision.entryText] {
            platform::raiseIfError(appendWordListEntry(entryText, wordListPath()));
            platform::showMessage(wordAddedMessage());
        });
    }
}

} // namespace

void guardResultsView(platform::BrowserView& view, ResultsView which, const QString& serviceBase)
{
    view.navigationRequested = [&view, which, serviceBase](const QString& address, bool& cancel) {
        judge(view, which, serviceBase, address, cancel);
    };
    view.loadFailed = [&view] {
        view.navigate(offlinePageAddress());
    };
}

} // namespace dorvanik
