#pragma once

#include "core/NavigationGuard.h"
#include "core/Result.h"

#include <QString>

// The user's preferences that the program keeps from one start to the next (the zoom level of each
// results view), in $XDG_CONFIG_HOME/dorvanik/dorvanik.conf, an INI file private to the user.
namespace dorvanik {

// $XDG_CONFIG_HOME/dorvanik/dorvanik.conf, or ~/.config/dorvanik/dorvanik.conf when XDG_CONFIG_HOME
// is unset, empty or not absolute. Asked anew at every call.
QString preferencesPath();

// The stored zoom level of a results view; 100 when the file, the value or the whole file is
// missing, unreadable or bad.
int storedZoomLevel(ResultsView view);

// Whether the popup's lookups join the history of lookups (key history/popupLookups, true or
// false); true unless the file says false.
bool popupLookupsJoinHistory();

// Keeps the zoom level of a results view. The folder is made 0700 and the file 0600 when missing;
// a file that cannot be written is the error.
Result<void> storeZoomLevel(ResultsView view, int level);

// The Anki deck that cards from the word list go into; empty until one was chosen.
QString storedAnkiDeck();
// Keeps the Anki deck, as storeZoomLevel keeps its level.
Result<void> storeAnkiDeck(const QString& deck);

} // namespace dorvanik
