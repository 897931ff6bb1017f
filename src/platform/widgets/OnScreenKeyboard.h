#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>

class QAbstractButton;
class QLineEdit;

namespace dorvanik::platform {

// One key of an on-screen keyboard: what it types alone and with Shift, and whether either is a
// letter to be easy to find (drawn on a tint).
struct OnScreenKey
{
    QString plain;
    QString shifted;
    bool plainMarked = false;
    bool shiftedMarked = false;
};

// A keyboard drawn inside the field's window that types into one field, at its cursor, as typing
// would (a selection is replaced, the field's edit signals follow). It never takes the keyboard:
// neither it nor its keys accept the focus. Escape in the field closes it, after whatever else
// in front of the field that Escape closes first (a list filtering the field's keys that was
// made after this keyboard). Shift holds for one character, as on a phone's keyboard.
class OnScreenKeyboard : public QFrame
{
    Q_OBJECT

public:
    // host is the widget the keyboard is drawn in, an ancestor of field; markedMeaning says, in
    // the legend and the marked keys' tooltips, what the tinted letters are.
    OnScreenKeyboard(QLineEdit* field, const QList<QList<OnScreenKey>>& rows, const QString& markedMeaning,
                     QWidget* host);

    bool isShifted() const { return m_shifted; }
    // The key that types text at the level shown, or nullptr.
    QAbstractButton* keyTyping(const QString& text) const;
    QAbstractButton* shiftKey() const { return m_shiftKey; }
    QAbstractButton* spaceKey() const { return m_spaceKey; }
    QAbstractButton* backspaceKey() const { return m_backspaceKey; }
    QAbstractButton* zeroWidthNonJoinerKey() const { return m_zwnjKey; }

Q_SIGNALS:
    // The keyboard was shown or hidden, by whatever means.
    void shownChanged(bool shown);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void type(const QString& text);
    void eraseBack();
    void setShifted(bool shifted);

    QPointer<QLineEdit> m_field;
    const QObject* m_watchedField;
    QList<QAbstractButton*> m_letterKeys;
    QAbstractButton* m_shiftKey = nullptr;
    QAbstractButton* m_spaceKey = nullptr;
    QAbstractButton* m_backspaceKey = nullptr;
    QAbstractButton* m_zwnjKey = nullptr;
    bool m_shifted = false;
};

} // namespace dorvanik::platform
