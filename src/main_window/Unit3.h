/*
 * Declares a form with public control pointers, its event handlers and the private steps that
 * build and connect it. The pointers start null, so a control can be used only once it has been
 * assigned. TForm reaches FormActivate and FormCloseQuery by virtual dispatch; the other handlers
 * are ordinary methods and run only where something calls or binds them.
 */
#pragma once

#include "lookup/Settings.h"
#include "platform/Controls.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QAction;

namespace dorvanik::platform {
class TEmbeddedWB;
}

// The main window: two lookup panels, the main results view, the word list shortcut, the
// clipboard option, the notices banner and the status bar.
class TForm3 : public dorvanik::platform::TForm
{
    Q_OBJECT

public:
    explicit TForm3(const dorvanik::ServiceSettings& settings, QWidget* parent = nullptr);
    ~TForm3() override;

    // Controls, by the names the rest of the program uses.
    QWidget* ClientArea = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    dorvanik::platform::TEmbeddedWB* wb = nullptr;
    dorvanik::platform::TEmbeddedWB* wb2 = nullptr;
    dorvanik::platform::TEmbeddedWB* wb3 = nullptr;
    QLabel* Image4 = nullptr;
    QLabel* Label10 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    dorvanik::platform::TStatusBar* StatusBar1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* memoHTML = nullptr;
    QLineEdit* txtCode = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* lblLang1 = nullptr;
    QPushButton* Button1 = nullptr;
    QLabel* Label4 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* btnSearchAnotherLang = nullptr;
    QLabel* Label9 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* lblLang2 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* btnFromPashto = nullptr;
    QMenu* N1 = nullptr; // File
    QMenu* N2 = nullptr; // Word
    QMenu* N3 = nullptr; // Help
    QAction* N4 = nullptr;
    QAction* N8 = nullptr;
    QAction* N9 = nullptr;
    QAction* N6 = nullptr;
    QAction* N5 = nullptr;
    QAction* N7 = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QMenu* PopupMenu2 = nullptr;
    QMenu* PopupMenu3 = nullptr;

    // Refers to the form's own member, so the reference must not outlive the form.
    const dorvanik::ServiceSettings& settings() const { return m_settings; }

    // Handlers.
    void FormCreate();
    // TForm::event calls this on window activation unless takeReturnFromModal answers true, so it
    // must stand being run many times.
    void FormActivate() override;
    // TForm::closeEvent passes canClose as true; setting it to false gets the event ignored and
    // the window stays open.
    void FormCloseQuery(bool& canClose) override;
    void btnSearchAnotherLangClick();
    void btnFromPashtoClick();
    // KeyUpWatcher reports codes in this form: 13 for Return and Enter alike, otherwise Qt's key
    // value, such as 65 for A.
    void Edit1KeyUp(int key);
    void Edit2KeyUp(int key);
    void wbProgressChange(int progress, int maximum);
    void wbDocumentComplete();
    void wbBeforeNavigate2(const QString& address, bool& cancel);
    void wbNavigateError();
    void wbCommandStateChange(int command, bool enabled);
    // Has the signature of TStatusBar::OnDrawPanel, which runs for each panel at every repaint,
    // with rect in the bar's own coordinates.
    void StatusBar1DrawPanel(int index, const QRect& rect);
    void N4Click();
    void N5Click();
    void N6Click();
    void N7Click();

private:
    void buildControls();
    void buildMenus();
    void bindEvents();
    void searchInMainView(const QString& word, const QString& lang);

    dorvanik::ServiceSettings m_settings;
};
