#pragma once

#include <QIcon>
#include <QPixmap>

namespace dorvanik::resources {

// The program's icon: a maroon book with a gold bookmark.
QIcon programIcon();
// The icon's picture at one size, for the icon themes an installation fills.
QPixmap programPicture(int size);
// The word list picture beside "My words list".
QPixmap wordListPicture(int size);
// The menu pictures: 0 the lookup from Pashto, 1 the word list.
QPixmap menuImage(int index);

} // namespace dorvanik::resources
