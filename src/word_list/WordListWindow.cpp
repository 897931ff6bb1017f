#include "word_list/WordListWindow.h"

WordListWindow::WordListWindow(QWidget* parent) : Window(parent)
{
    setObjectName(QStringLiteral("wordListWindow"));
}
