#include "core/CopiedWord.h"

#include "core/SearchAddress.h"
#include "core/TextLines.h"

namespace dorvanik {

bool isMarkedSecret(const QByteArray& passwordManagerHint)
{
    return passwordManagerHint.trimmed() == "secret";
}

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
    const QString english = QStringLiteral("English");
    copied.lang = isPashtoScript(copied.lastCopiedText) ? langFromPashto(english) : langToPashto(english);
    return copied;
}

bool isPashtoScript(QStringView word)
{
    bool arabicLetter = false;
    for (const char32_t c : word.toUcs4()) {
        if (!QChar::isLetter(c)) {
            continue;
        }
        switch (QChar::script(c)) {
        case QChar::Script_Arabic:
            arabicLetter = true;
            break;
        case QChar::Script_Common:
        case QChar::Script_Inherited:
            break; // tatweel and the like belong to no one script
        default:
            return false;
        }
    }
    return arabicLetter;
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
