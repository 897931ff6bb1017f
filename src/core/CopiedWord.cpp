#include "core/CopiedWord.h"

#include "core/TextLines.h"

namespace dorvanik {

CopiedText readCopiedText(const QString& clipboardText, bool whole)
{
    qsizetype end = clipboardText.indexOf(QChar(0));
    if (end >= 0) {
        whole = true;
    } else {
        end = clipboardText.size();
    }
    CopiedText copied;
    copied.lastCopiedText = trimmedOfBlanks(QStringView(clipboardText).first(end));
    copied.isWord = whole && !copied.lastCopiedText.isEmpty() && !copied.lastCopiedText.contains(QChar(0x20));
    return copied;
}

QPoint popupPosition(const QSize& screen, const QSize& popup)
{
    return QPoint(screen.width() - popup.width(), screen.height() - popup.height() - 20);
}

QPoint popupPosition(const QRect& screen, const QSize& popup)
{
    return screen.topLeft() + popupPosition(screen.size(), popup);
}

} // namespace dorvanik
