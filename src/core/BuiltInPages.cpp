#include "core/BuiltInPages.h"

namespace dorvanik {

QString offlinePage()
{
    return QStringLiteral("<html><body bgcolor=\"tan\"><center><h1>Dorvanik</h1></center><hr>"
                          "<h2>You are not connected to the Internet.</h2><br>"
                          "Please connect to the Internet and try again...<br>");
}

QString plainOfflinePage()
{
    return QStringLiteral(
        "<html><body><h1>Dorvanik</h1><hr><h2>You are not connected to the Internet.</h2><br>"
        "Please connect to the Internet and try again...<br>");
}

QString placeholderBanner()
{
    return QStringLiteral("<html><body ondragover=\"window.event.returnValue=false;\" bgcolor=\"tan\">"
                          "<center><h1>Advertisement</h1></center></body></html>");
}

QString ownPageColourStyle()
{
    // Author rules outrank the pages' bgcolor and color attributes, which stay as they are.
    return QStringLiteral(":root{color-scheme:light dark}"
                          "font[color=yellow]{color:#4a3400}"
                          "@media (prefers-color-scheme:dark){"
                          "html,body{background:#2b2219;color:#efe6d8}"
                          "font[color=yellow]{color:#f2cf63}"
                          "a{color:#9ec5ff}"
                          "hr{border-color:#75624d}}");
}

} // namespace dorvanik
