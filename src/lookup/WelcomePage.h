#pragma once

#include <QString>

namespace dorvanik {

// The body of the welcome page, as the main window's hidden memoHTML holds it.
QString welcomePageBody();

// The welcome page: a tan page that refuses anything dragged over it, around the given body.
QString welcomePage(const QString& body);

} // namespace dorvanik
