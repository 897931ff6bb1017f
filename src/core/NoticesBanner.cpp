#include "core/NoticesBanner.h"

#include <QLatin1String>

namespace dorvanik {

QString noticesPageAddress(const QString& siteBase)
{
    return siteBase + QStringLiteral("/alerts/index.php?version=1&software=PC");
}

bool noticesBannerRefuses(const QString& address)
{
    return address.contains(QLatin1String("res:"), Qt::CaseInsensitive);
}

} // namespace dorvanik
