#pragma once

#include <QString>

namespace dorvanik {

// The body of the welcome page: 24 lines of HTML.
QString welcomePageBody();

// The welcome page: a tan page that refuses anything dragged over it, around the given body.
QString welcomePage(const QString& body);

} // namespace dorvanik
