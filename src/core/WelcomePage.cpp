#include "core/WelcomePage.h"

namespace dorvanik {

QString welcomePageBody()
{
    return QStringLiteral(
        "<center><h1><font color=\"yellow\">Dorvanik Dictionaries</font></h1></center>\n"
        "\n"
        "<hr>\n"
        "\n"
        "<p align=\"center\" style=\"font-size:20px\"><b>Dorvanik Dictionaries</b><br>\n"
        "Copyright &copy; 2016, all rights reserved by the operator:</p>\n"
        "\n"
        "<p align=\"center\" style=\"font-size:20px\"><b>Dorvanik</b></p>\n"
        "\n"
        "<p align=\"center\" style=\"font-size:20px\">For feature request or bug reports, please email us:\n"
        "support@dorvanik.invalid</p>\n"
        "\n"
        "<p align=\"center\" style=\"font-size:20px\">Software Developer:<br>\n"
        "The Dorvanik team</p>\n"
        "\n"
        "<center>IMPORTANT! Terms set by Dorvanik:<br>\n"
        "This software may be offered only on the Dorvanik web site. It is free software, provided\n"
        "without any warranty, and Dorvanik is not liable for any damage or loss caused by it or by its\n"
        "dictionaries. The dictionaries may contain errors, for which Dorvanik is not liable. An\n"
        "Internet connection is required to use this software. Queries and results may not be saved,\n"
        "cached or printed; this policy may change; certain groups of users may be excluded from the\n"
        "service; and nothing may be reproduced without the written permission of Dorvanik.\n"
        "</center>\n");
}

QString welcomePage(const QString& body)
{
    return QStringLiteral("<html><body ondragover=\"window.event.returnValue=false;\" bgcolor=\"tan\">") +
           body + QStringLiteral("</body></html>");
}

} // namespace dorvanik
