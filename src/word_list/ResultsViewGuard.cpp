#include "word_list/ResultsViewGuard.h"

#include "lookup/BuiltInPages.h"
#include "platform/Dialogs.h"
#include "platform/EmbeddedWB.h"
#include "platform/UserError.h"
#include "word_list/WordListFile.h"

#include <QPointer>
#include <QTimer>

namespace dorvanik {

void resultsViewBeforeNavigate(platform::TEmbeddedWB& view, ResultsView which, const QString& serviceBase,
                               const QString& address, bool& cancel)
{
    const GuardDecision decision = guardNavigation(address, serviceBase, which);
    if (decision.cancel) {
        cancel = true;
    }
    if (decision.loadPlainOfflinePage) {
        QPointer<platform::TEmbeddedWB> target(&view);
        QTimer::singleShot(0, &view, [target] {
            if (target) {
                target->LoadFromWideString(plainOfflinePage());
            }
        });
    }
    if (decision.error) {
        throw platform::UserError(decision.error->message);
    }
    if (decision.entryText) {
        QTimer::singleShot(0, &view, [entryText = *decision.entryText] {
            platform::raiseIfError(AppendWordListEntry(entryText, wordListPath()));
            platform::ShowMessage(wordAddedMessage());
        });
    }
}

void resultsViewNavigateError(platform::TEmbeddedWB& view)
{
    view.Go(offlinePageAddress());
}

} // namespace dorvanik
