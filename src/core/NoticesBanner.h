#pragma once

#include <QString>

namespace dorvanik {

// The product site's notices page, fetched into the banner at every activation of the main window.
QString noticesPageAddress(const QString& siteBase);

// Whether the banner refuses a navigation: any address that holds "res:", in any letter case and
// anywhere (the query included). A refused navigation gives way to the placeholder banner, so that
// no browser error page ever shows in the strip.
bool noticesBannerRefuses(const QString& address);

} // namespace dorvanik
