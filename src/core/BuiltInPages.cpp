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

} // namespace dorvanik
