/*
 * Holds one "not connected" notice as two fixed texts, an address and a plain document, so a
 * change to the wording has to be made in both.
 */
#include "lookup/BuiltInPages.h"

namespace dorvanik {

QString offlinePageAddress()
{
    return QStringLiteral("about:<html><body bgcolor=\"tan\"><center><h1>Dorvanik</h1></center><hr>"
                          "<h2>You are not connected to the Internet.</h2><br>"
                          "Please connect to the Internet and try again...<br>");
}

QString plainOfflinePage()
{
    return QStringLiteral(
        "<html><body><h1>Dorvanik</h1><hr><h2>You are not connected to the Internet.</h2><br>"
        "Please connect to the Internet and try again...<br>");
}

} // namespace dorvanik
