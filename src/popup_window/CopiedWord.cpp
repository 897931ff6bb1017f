#include "popup_window/CopiedWord.h"

namespace dorvanik {

namespace {

bool isTrimmed(QChar c)
{
    return c.unicode() <= 0x20;
}

} // namespace

CopiedText readCopiedText(const QString& clipboardText, bool whole)
{
    qsizetype end = clipboardText.indexOf(QChar(0));
    if (end >= 0) {
        whole = true;
    } else {
        end = clipboardText.size();
    }
    qsizetype start = 0;
    while (start < end && isTrimmed(clipboardText.at(start))) {
        ++start;
    }
    while (end > start && isTrimmed(clipboardText.at(end - 1))) {
        --end;
    }
    CopiedText copied;
    copied.lastCopiedText = clipboardText.mid(start, end - start);
    copied.isWord = whole && !copied.lastCopiedText.isEmpty() && !copied.lastCopiedText.contains(QChar(0x20));
    return copied;
}

QPoint popupPosition(const QSize& screen, const QSize& popup)
{
    return QPoint(screen.width() - popup.width(), screen.height() - popup.height() - 20);
}

} // namespace dorvanik
