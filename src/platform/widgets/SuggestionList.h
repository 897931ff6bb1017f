#pragma once

#include <QListWidget>
#include <QPointer>

class QLineEdit;

namespace dorvanik::platform {

// A list of words drawn under a word field, inside the field's window: it never takes the
// keyboard or the window's activation. While it shows, Down and Up move through it, Enter takes
// the chosen word and Escape closes it; every other key, and Enter with no word chosen, stays the
// field's, and so does every key while an input method composes. Leaving the field closes it.
class SuggestionList : public QListWidget
{
    Q_OBJECT

public:
    static constexpr int kMinimumWidth = 238;
    static constexpr int kVisibleRows = 10;
    static constexpr int kFontPixels = 16;

    // host is the widget the list is drawn in, an ancestor of field.
    SuggestionList(QLineEdit* field, QWidget* host);

    // Shows words under the field, none chosen; only while the field has the keyboard.
    void showWords(const QStringList& words);
    // Closes the list.
    void clearWords();
    // The words shown, empty when the list is closed.
    QStringList words() const;

Q_SIGNALS:
    // Enter was pressed on a chosen word; its release is the field's as ever.
    void wordTaken(const QString& word);
    // A word was clicked.
    void wordClicked(const QString& word);
    // The list closed for Escape or because the field was left (not for showWords).
    void closedByUser();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();
    void step(int by);
    void closeList();

    QPointer<QLineEdit> m_field;
    // The field as the event filter knows it: its events still come while it is being destroyed,
    // when it is no longer a line edit to look at.
    const QObject* m_watchedField;
    bool m_composing = false;
};

} // namespace dorvanik::platform
