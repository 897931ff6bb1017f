// The on-screen Pashto keyboard's letters: each key types what the same key of the desktop's
// Afghan Pashto layout types, alone and with Shift, and the letters only Pashto has are all on it.
#include "core/PashtoKeyboard.h"

#include <QTest>

#include <xkbcommon/xkbcommon.h>

#include <memory>

using namespace dorvanik;

namespace {

// What a key of the layout types at a level (0 alone, 1 with Shift), as text.
QString typedBy(xkb_keymap* keymap, const char* keyName, xkb_level_index_t level)
{
    const xkb_keycode_t key = xkb_keymap_key_by_name(keymap, keyName);
    const xkb_keysym_t* syms = nullptr;
    if (key == XKB_KEYCODE_INVALID || xkb_keymap_key_get_syms_by_level(keymap, key, 0, level, &syms) != 1) {
        return {};
    }
    const char32_t c = xkb_keysym_to_utf32(syms[0]);
    return c == 0 ? QString() : QString::fromUcs4(&c, 1);
}

} // namespace

class TestPashtoKeyboardLayout : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void keysFollowAfghanPashtoLayout();
    void pashtoOnlyLetters_data();
    void pashtoOnlyLetters();
};

void TestPashtoKeyboardLayout::keysFollowAfghanPashtoLayout()
{
    const std::unique_ptr<xkb_context, decltype(&xkb_context_unref)> context(
        xkb_context_new(XKB_CONTEXT_NO_ENVIRONMENT_NAMES), &xkb_context_unref);
    QVERIFY(context);
    const xkb_rule_names names{"evdev", "pc105", "af", "ps", nullptr};
    const std::unique_ptr<xkb_keymap, decltype(&xkb_keymap_unref)> keymap(
        xkb_keymap_new_from_names(context.get(), &names, XKB_KEYMAP_COMPILE_NO_FLAGS), &xkb_keymap_unref);
    QVERIFY2(keymap, "the layout af(ps) of xkb-data");

    const QList<QList<PashtoKey>> rows = pashtoKeyboardRows();
    const QList<QByteArray> prefixes = {"AD", "AC", "AB"};
    QCOMPARE(rows.size(), prefixes.size());
    for (qsizetype r = 0; r < rows.size(); ++r) {
        for (qsizetype k = 0; k < rows[r].size(); ++k) {
            const QByteArray name = prefixes[r] + QByteArray::number(k + 1).rightJustified(2, '0');
            QCOMPARE(rows[r][k].plain, typedBy(keymap.get(), name.constData(), 0));
            QCOMPARE(rows[r][k].shifted, typedBy(keymap.get(), name.constData(), 1));
        }
        // The row holds every key of the layout's row.
        const QByteArray next = prefixes[r] + QByteArray::number(rows[r].size() + 1).rightJustified(2, '0');
        const xkb_keycode_t after = xkb_keymap_key_by_name(keymap.get(), next.constData());
        QVERIFY2(after == XKB_KEYCODE_INVALID || typedBy(keymap.get(), next.constData(), 0).isEmpty() ||
                     !typedBy(keymap.get(), next.constData(), 0).front().isLetter(),
                 next.constData());
    }
}

void TestPashtoKeyboardLayout::pashtoOnlyLetters_data()
{
    QTest::addColumn<QString>("letter");
    QTest::addColumn<bool>("pashtoOnly");
    const QString only =
        QStringLiteral("\u067C\u0689\u0693\u0696\u069A\u06BC\u0681\u0685\u06CD\u06D0\u06AB\u064A");
    for (const QChar c : only) {
        QTest::addRow("U+%04X, only Pashto's", c.unicode()) << QString(c) << true;
    }
    // Letters Pashto shares with Persian and Arabic, and a look-alike of ګ.
    for (const QChar c : QStringLiteral("\u06CC\u06A9\u06AF\u0627\u0634\u0647")) {
        QTest::addRow("U+%04X, shared", c.unicode()) << QString(c) << false;
    }
}

void TestPashtoKeyboardLayout::pashtoOnlyLetters()
{
    QFETCH(QString, letter);
    QFETCH(bool, pashtoOnly);
    QCOMPARE(isPashtoOnlyLetter(letter), pashtoOnly);
    if (pashtoOnly) {
        // On a key, alone or with Shift.
        bool found = false;
        for (const QList<PashtoKey>& row : pashtoKeyboardRows()) {
            for (const PashtoKey& key : row) {
                found = found || key.plain == letter || key.shifted == letter;
            }
        }
        QVERIFY(found);
    }
}

QTEST_GUILESS_MAIN(TestPashtoKeyboardLayout)
#include "tst_pashto_keyboard_layout.moc"
