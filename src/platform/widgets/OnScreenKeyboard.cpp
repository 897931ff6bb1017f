/*
 * Builds a panel of keys that types into one line edit and keeps the Shift level the same on all
 * its letter keys. A click on a letter key reads the character of the current level and hands it
 * to type(), which inserts it and lets go of Shift. The Shift button's checked state drives the
 * level: its toggled signal reaches setShifted, which tells each key, so a change of level has to
 * go through the button. The field may be destroyed before the keyboard, so typing and erasing
 * check for it first.
 */
#include "platform/widgets/OnScreenKeyboard.h"

#include "platform/widgets/Layout.h"

#include <QBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace dorvanik::platform {

namespace {

constexpr int kKeyWidth = 30;
constexpr int kKeyHeight = 36;
constexpr int kSpacing = 3;
constexpr char16_t kZwnj = u'\u200C';

// The colour of the marked keys: the window's button face drawn towards its highlight, so that it
// reads as a tint in any palette.
QColor markTint(const QPalette& palette)
{
    const QColor button = palette.color(QPalette::Button);
    const QColor highlight = palette.color(QPalette::Highlight);
    // The weights add up to 100, so a channel stays between its two sources: 240 on the button and
    // 40 in the highlight give (15600 + 1400) / 100 = 170.
    const auto mix = [](int a, int b) {
        return (a * 65 + b * 35) / 100;
    };
    return QColor(mix(button.red(), highlight.red()), mix(button.green(), highlight.green()),
                  mix(button.blue(), highlight.blue()));
}

// What a key's face shows for what it types: a mark on a dotted circle, the non-joiner by name.
QString face(const QString& text)
{
    if (text == QString(QChar(kZwnj))) {
        return QStringLiteral("ZWNJ");
    }
    // front() needs a character, hence the test for empty first. An empty text, a level that types
    // nothing, comes back empty.
    if (!text.isEmpty() && text.front().isMark()) {
        return QStringLiteral("\u25CC") + text;
    }
    return text;
}

QFont letterFont(int pixels)
{
    // The second family serves letters the first one lacks, or stands in where the first is not
    // installed.
    QFont font = pixelFont(QStringLiteral("Noto Sans Arabic"), pixels);
    font.setFamilies({QStringLiteral("Noto Sans Arabic"), QStringLiteral("Tahoma")});
    return font;
}

// A key cap: the character it types now, large, and the one of the other level small in its
// corner, as printed on a real key; a marked character is drawn on the tint, or in the highlight
// colour when it is the small one.
class KeyCap : public QPushButton
{
public:
    // The key is copied, so the rows given to the keyboard need not outlive its construction.
    KeyCap(const OnScreenKey& key, QWidget* parent) : QPushButton(parent), m_key(key)
    {
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(kKeyWidth, kKeyHeight);
        showLevel(false);
    }

    void showLevel(bool shifted)
    {
        m_shifted = shifted;
        // typed() reads m_shifted, so the level is set before the name is taken from it.
        setAccessibleName(typed());
        update();
    }
    QString typed() const { return m_shifted ? m_key.shifted : m_key.plain; }
    QString other() const { return m_shifted ? m_key.plain : m_key.shifted; }
    bool typedMarked() const { return m_shifted ? m_key.shiftedMarked : m_key.plainMarked; }
    bool otherMarked() const { return m_shifted ? m_key.plainMarked : m_key.shiftedMarked; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        option.text.clear();
        if (typedMarked()) {
            // Only this paint's option is changed. The widget's own palette stays as it was, so
            // the next paint mixes the tint from the same colours and it does not deepen.
            option.palette.setColor(QPalette::Button, markTint(palette()));
        }
        // The style draws just the bevel, with the pressed or hovered look the option carries;
        // both characters are drawn by hand on top.
        painter.drawControl(QStyle::CE_PushButtonBevel, option);

        const QRect inside = rect().adjusted(2, 1, -2, -1);
        const QString shown = face(typed());
        // One or two characters are a letter, or a mark with its circle, and take the large font.
        // "ZWNJ" has four and needs the small one to fit a key 30 pixels wide.
        painter.setFont(shown.size() > 2 ? pixelFont(QStringLiteral("Tahoma"), 8) : letterFont(17));
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(inside.adjusted(4, 8, 0, 0), Qt::AlignCenter, shown);

        const QString corner = face(other());
        // A longer caption such as "ZWNJ" would not fit the corner and is left out; the tooltip
        // still gives it.
        if (!corner.isEmpty() && corner.size() <= 2) {
            QFont small = letterFont(12);
            small.setBold(otherMarked());
            painter.setFont(small);
            painter.setPen(otherMarked() ? palette().color(QPalette::Highlight)
                                         : palette().color(QPalette::PlaceholderText));
            painter.drawText(inside.adjusted(1, -2, 0, 0), Qt::AlignTop | Qt::AlignLeft, corner);
        }
    }

private:
    OnScreenKey m_key;
    bool m_shifted = false;
};

// A width of 0 fixes only the height, which leaves the key free to stretch in its row. The parent
// owns the key.
QPushButton* functionKey(const QString& caption, const QString& tip, int width, QWidget* parent)
{
    auto* key = new QPushButton(caption, parent);
    key->setFocusPolicy(Qt::NoFocus);
    key->setFont(tahoma(13));
    key->setFixedHeight(kKeyHeight);
    if (width > 0) {
        key->setFixedWidth(width);
    }
    key->setToolTip(tip);
    key->setAccessibleName(caption);
    return key;
}

// One line for each level that types something: plain "a" with a marked "b" on Shift gives "a",
// then "Shift: b: " and the meaning.
QString keyTip(const OnScreenKey& key, const QString& markedMeaning)
{
    QStringList lines;
    const auto line = [&](const QString& prefix, const QString& text, bool marked) {
        if (!text.isEmpty()) {
            lines.append(prefix + face(text) + (marked ? QStringLiteral(": ") + markedMeaning : QString()));
        }
    };
    line(QString(), key.plain, key.plainMarked);
    line(QStringLiteral("Shift: "), key.shifted, key.shiftedMarked);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

OnScreenKeyboard::OnScreenKeyboard(QLineEdit* field, const QList<QList<OnScreenKey>>& rows,
                                   const QString& markedMeaning, QWidget* host)
    : QFrame(host), m_field(field), m_watchedField(field)
{
    // Hidden by its own call, the keyboard does not appear along with its host; it has to be shown
    // explicitly.
    hide();
    setObjectName(QStringLiteral("onScreenKeyboard"));
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // Keys stand where they stand on a real keyboard, whatever the direction of the text.
    setLayoutDirection(Qt::LeftToRight);
    setAccessibleName(QStringLiteral("Pashto keyboard"));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 4, 6, 6);
    column->setSpacing(kSpacing);

    auto* legend = new QLabel(this);
    legend->setFont(tahoma(12));
    const QString tint = markTint(palette()).name();
    // The legend is rich text, so the meaning is escaped, or a "<" in it would be read as a tag.
    // Both values go in through one arg() call, which leaves a "%1" inside the meaning alone.
    legend->setText(QStringLiteral("<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;</span> %2; "
                                   "small letters: with Shift. Esc closes.")
                        .arg(tint, markedMeaning.toHtmlEscaped()));
    column->addWidget(legend);

    // Each row starts a little further right than the one above, as on a real keyboard.
    int indent = 0;
    for (const QList<OnScreenKey>& row : rows) {
        auto* line = new QHBoxLayout;
        line->setSpacing(kSpacing);
        line->addSpacing(indent);
        for (const OnScreenKey& key : row) {
            auto* cap = new KeyCap(key, this);
            cap->setToolTip(keyTip(key, markedMeaning));
            // typed() is asked at the click and not here, so one connection serves both levels.
            connect(cap, &QPushButton::clicked, this, [this, cap] { type(cap->typed()); });
            // Only KeyCaps may go into this list: keyTyping and setShifted cast its entries
            // without a check.
            m_letterKeys.append(cap);
            line->addWidget(cap);
        }
        line->addStretch();
        column->addLayout(line);
        // Half a key for each row: the indents are 0, 15, 30 and so on.
        indent += kKeyWidth / 2;
    }

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(kSpacing);
    auto* shift = functionKey(QStringLiteral("\u21E7 Shift"),
                              QStringLiteral("The keys' small letters, for one letter"), 72, this);
    shift->setCheckable(true);
    // Connected to toggled and not to clicked, so that the setChecked(false) in type() and
    // hideEvent also brings the letter keys back to the plain level.
    connect(shift, &QPushButton::toggled, this, &OnScreenKeyboard::setShifted);
    m_shiftKey = shift;
    m_zwnjKey = functionKey(QStringLiteral("ZWNJ"),
                            QStringLiteral("Zero-width non-joiner: keeps two letters apart without a space"),
                            48, this);
    connect(m_zwnjKey, &QPushButton::clicked, this, [this] { type(QString(QChar(kZwnj))); });
    m_spaceKey = functionKey(QStringLiteral("Space"), QStringLiteral("Space"), 0, this);
    connect(m_spaceKey, &QPushButton::clicked, this, [this] { type(QStringLiteral(" ")); });
    m_backspaceKey =
        functionKey(QStringLiteral("\u232B Backspace"),
                    QStringLiteral("Erases the letter before the cursor, or the selection"), 96, this);
    // Auto-repeat sends clicked again and again while the key is held, and each one erases once
    // more.
    m_backspaceKey->setAutoRepeat(true);
    connect(m_backspaceKey, &QPushButton::clicked, this, &OnScreenKeyboard::eraseBack);
    bottom->addWidget(shift);
    bottom->addWidget(m_zwnjKey);
    bottom->addWidget(m_spaceKey, 1);
    bottom->addWidget(m_backspaceKey);
    column->addLayout(bottom);

    // Qt asks the filter installed last first, so the order in which filters are put on the field
    // decides who sees Escape first.
    field->installEventFilter(this);
    adjustSize();
}

// Looks only at the level now shown, so a shifted character is not found until Shift is down. The
// first match wins when two keys type the same text. The keys of the bottom row are not searched.
QAbstractButton* OnScreenKeyboard::keyTyping(const QString& text) const
{
    for (QAbstractButton* key : m_letterKeys) {
        if (static_cast<KeyCap*>(key)->typed() == text) {
            return key;
        }
    }
    return nullptr;
}

void OnScreenKeyboard::type(const QString& text)
{
    if (m_field == nullptr || text.isEmpty()) {
        return;
    }
    // The keys' typing goes where the keyboard's letters are meant for, with its cursor shown.
    if (!m_field->hasFocus()) {
        m_field->setFocus(Qt::OtherFocusReason);
    }
    m_field->insert(text);
    // Unchecking the button clears m_shifted by way of setShifted. The space and ZWNJ keys type
    // through here too, so they also use up Shift.
    if (m_shifted) {
        m_shiftKey->setChecked(false);
    }
}

// Unlike type(), this leaves Shift as it is, so a correction does not cost the level chosen for
// the next letter.
void OnScreenKeyboard::eraseBack()
{
    if (m_field == nullptr) {
        return;
    }
    if (!m_field->hasFocus()) {
        m_field->setFocus(Qt::OtherFocusReason);
    }
    m_field->backspace();
}

void OnScreenKeyboard::setShifted(bool shifted)
{
    m_shifted = shifted;
    for (QAbstractButton* key : m_letterKeys) {
        static_cast<KeyCap*>(key)->showLevel(shifted);
    }
}

bool OnScreenKeyboard::eventFilter(QObject* watched, QEvent* event)
{
    // Escape is taken from the field only while the keyboard shows. Otherwise, or with a modifier
    // held, it goes on as usual.
    if (watched == m_watchedField && event->type() == QEvent::KeyPress && isVisible()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier) {
            hide();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

// This also runs when the window comes back after being hidden. No shownChanged(false) went out
// then, so a receiver can get true twice in a row.
void OnScreenKeyboard::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    Q_EMIT shownChanged(true);
}

void OnScreenKeyboard::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    // Hidden with its window (to the notification area, say), it comes back with it: still open.
    if (isHidden()) {
        // A Shift left down would otherwise still hold at the next opening.
        m_shiftKey->setChecked(false);
        Q_EMIT shownChanged(false);
    }
}

} // namespace dorvanik::platform
