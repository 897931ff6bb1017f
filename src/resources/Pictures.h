#pragma once

#include <QColor>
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
// The on-screen keyboard button's picture: a small keyboard, in the colour given.
QPixmap keyboardPicture(int size, const QColor& colour);
// The popup's skin: a pale yellow speech bubble, 320 x 405, transparent around it.
QPixmap popupSkin();
// The popup's close image: a red rounded square with a white cross.
QPixmap closeImage(int size);

} // namespace dorvanik::resources
