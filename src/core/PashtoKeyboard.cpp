#include "core/PashtoKeyboard.h"

namespace dorvanik {

namespace {

PashtoKey key(char16_t plain, char16_t shifted)
{
    return PashtoKey{QString(QChar(plain)), QString(QChar(shifted))};
}

} // namespace

QList<QList<PashtoKey>> pashtoKeyboardRows()
{
    // The keys' characters, level one and two, of the Afghan Pashto layout; the harakat are on
    // Shift of the top row, as on the real keyboard.
    return {
        {
            key(u'\u0636', u'\u0652'), // ض, sukun
            key(u'\u0635', u'\u064C'), // ص, dammatan
            key(u'\u062B', u'\u064D'), // ث, kasratan
            key(u'\u0642', u'\u064B'), // ق, fathatan
            key(u'\u0641', u'\u064F'), // ف, damma
            key(u'\u063A', u'\u0650'), // غ, kasra
            key(u'\u0639', u'\u064E'), // ع, fatha
            key(u'\u0647', u'\u0651'), // ه, shadda
            key(u'\u062E', u'\u0681'), // خ, ځ
            key(u'\u062D', u'\u0685'), // ح, څ
            key(u'\u062C', u']'),      // ج
            key(u'\u0686', u'['),      // چ
        },
        {
            key(u'\u0634', u'\u069A'), // ش, ښ
            key(u'\u0633', u'\u0626'), // س, ئ
            key(u'\u06CC', u'\u064A'), // ی, ي
            key(u'\u0628', u'\u067E'), // ب, پ
            key(u'\u0644', u'\u0623'), // ل, أ
            key(u'\u0627', u'\u0622'), // ا, آ
            key(u'\u062A', u'\u067C'), // ت, ټ
            key(u'\u0646', u'\u06BC'), // ن, ڼ
            key(u'\u0645', u'\u0629'), // م, ة
            key(u'\u06A9', u':'),      // ک
            key(u'\u06AB', u'\u061B'), // ګ, Arabic semicolon
        },
        {
            key(u'\u06CD', u'\u0638'), // ۍ, ظ
            key(u'\u06D0', u'\u0637'), // ې, ط
            key(u'\u0632', u'\u0698'), // ز, ژ
            key(u'\u0631', u'\u0621'), // ر, hamza
            key(u'\u0630', u'\u200C'), // ذ, zero-width non-joiner
            key(u'\u062F', u'\u0689'), // د, ډ
            key(u'\u0693', u'\u0624'), // ړ, ؤ
            key(u'\u0648', u'\u060C'), // و, Arabic comma
            key(u'\u0696', u'.'),      // ږ
            key(u'/', u'\u061F'),      // Arabic question mark
        },
    };
}

bool isPashtoOnlyLetter(const QString& text)
{
    static const QString letters = QStringLiteral("\u067C\u0689\u0693\u0696\u069A\u06BC\u0681\u0685\u06CD"
                                                  "\u06D0\u06AB\u064A");
    return text.size() == 1 && letters.contains(text.front());
}

} // namespace dorvanik
