#include "platform/widgets/Layout.h"

namespace dorvanik::platform {

QFont pixelFont(const QString& family, int pixels, bool bold)
{
    QFont font(family);
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

QFont tahoma(int pixels, bool bold)
{
    return pixelFont(QStringLiteral("Tahoma"), pixels, bold);
}

} // namespace dorvanik::platform
