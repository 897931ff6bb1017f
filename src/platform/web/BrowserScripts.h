#pragma once

#include <QString>

namespace dorvanik::platform {

// The scripts the views run in their documents, kept as resource files of the program.
QString browserScript(const QString& name);
// The script that sets up a document's state for the view (window.dorvanik) and its web channel
// to the view's bridge, with the channel's own library before it.
QString pageStateScript();
// The text as a JavaScript string literal, for passing a value to a script's function.
QString jsString(const QString& text);

} // namespace dorvanik::platform
