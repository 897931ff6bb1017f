#pragma once

#include "core/LookupHistory.h"
#include "core/Result.h"
#include "core/SearchAddress.h"
#include "core/Settings.h"
#include "platform/Window.h"

#include <memory>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QShortcut;
class QToolButton;

namespace dorvanik {
class WordSuggestions;
} // namespace dorvanik

namespace dorvanik::platform {
class BrowserView;
struct DocumentContent;
class OnScreenKeyboard;
class StatusBar;
class SuggestionList;
class TrayIcon;
} // namespace dorvanik::platform

// The main window: two lookup panels, the main results view, the word list shortcut, the
// clipboard option, the notices banner and the status bar.
class MainWindow : public dorvanik::platform::Window
{
    Q_OBJECT

public:
    struct Controls
    {
        QGroupBox* toPashtoPanel = nullptr;
        QLabel* toPashtoLanguageLabel = nullptr;
        QPushButton* toPashtoLanguageButton = nullptr;
        QLineEdit* toPashtoWordEdit = nullptr;
        QPushButton* toPashtoSearchButton = nullptr;

        QGroupBox* fromPashtoPanel = nullptr;
        QLineEdit* pashtoWordEdit = nullptr;
        QLabel* fromPashtoLanguageLabel = nullptr;
        QPushButton* fromPashtoLanguageButton = nullptr;
        QPushButton* fromPashtoSearchButton = nullptr;
        // Headwords that begin with the word typed, under each word field.
        dorvanik::platform::SuggestionList* toPashtoSuggestions = nullptr;
        dorvanik::platform::SuggestionList* pashtoSuggestions = nullptr;
        // The on-screen Pashto keyboard that types into the Pashto word field, the button beside
        // the field that opens and closes it, and the shortcut that does the same.
        dorvanik::platform::OnScreenKeyboard* pashtoKeyboard = nullptr;
        QToolButton* pashtoKeyboardButton = nullptr;
        QShortcut* pashtoKeyboardShortcut = nullptr;

        dorvanik::platform::BrowserView* resultsView = nullptr;
        dorvanik::platform::BrowserView* languageListPage = nullptr;
        dorvanik::platform::BrowserView* noticesBanner = nullptr;
        QLabel* wordListIcon = nullptr;
        QLabel* wordListLink = nullptr;
        QCheckBox* translateCopiedWordCheck = nullptr;
        dorvanik::platform::StatusBar* statusBar = nullptr;
        QProgressBar* searchProgress = nullptr;

        QMenu* fileMenu = nullptr;
        QMenu* wordMenu = nullptr;
        QMenu* helpMenu = nullptr;
        QAction* exitAction = nullptr;
        QAction* wordListAction = nullptr;
        QAction* toPashtoAction = nullptr;
        QAction* fromPashtoAction = nullptr;
        QAction* helpAction = nullptr;
        // The history of lookups: a step back and forward (Alt+Left, Alt+Right), the newest lookups
        // (the History menu) and their clearing.
        QAction* backAction = nullptr;
        QAction* forwardAction = nullptr;
        QMenu* historyMenu = nullptr;
        QAction* clearHistoryAction = nullptr;
        QMenu* toPashtoLanguageMenu = nullptr;
        QMenu* fromPashtoLanguageMenu = nullptr;
        QMenu* trayMenu = nullptr;
        QAction* trayExitAction = nullptr;
    };

    explicit MainWindow(const dorvanik::ServiceSettings& settings, QWidget* parent = nullptr);
    ~MainWindow() override;

    const Controls& controls() const { return m_controls; }
    const dorvanik::ServiceSettings& settings() const { return m_settings; }
    // The code sent with every search.
    const QString& clientCode() const { return m_clientCode; }

    void searchToPashto();
    void searchFromPashto();
    void openHelp();

    // An entry chosen in the word list is looked up in the results view, with its dictionary as the
    // lang value and no progress bar.
    void lookUpWordListEntry(const QString& word, const QString& dictionary);

    // The History menu lists these lookups, newest first; a click on one asks for it again.
    void showHistory(const dorvanik::HistoryEntries& newestFirst);
    // A lookup of the history shown again in the results view, with no progress bar.
    void lookUpAgain(const QString& word, const QString& dictionary);

    // Clipboard quick translation lives elsewhere; this window only lends its option (the check
    // box) and shows, beside it, why copied words cannot be translated where that is so.
    void showClipboardNotice(const QString& text);

    // Residence in the notification area.
    void restInTray();
    void returnFromTray();
    void endProgram();
    dorvanik::platform::TrayIcon* trayIcon() const { return m_tray.get(); }

Q_SIGNALS:
    // "My words list" asks for the word list.
    void wordListRequested();
    // Alt+Left or the mouse's back button over the results view (forward: Alt+Right, the forward
    // button) asks for a step through the history of lookups.
    void historyStepRequested(bool forward);
    // A lookup of the History menu was chosen, or "Clear history".
    void historyEntryChosen(const QString& word, const QString& dictionary);
    void historyClearRequested();

protected:
    void onActivated() override;
    // Tab and Shift+Tab follow the window's order of controls (MainWindowKeyboard.cpp).
    bool focusNextPrevChild(bool next) override;
    void onCloseRequested(bool& canClose) override;

private:
    void buildControls();
    void buildMenus();
    void bindEvents();
    void bindTray();
    void bindNoticesBanner();
    void searchInResultsView(const QString& word, const QString& lang);
    void showSearchProgress(int progress, int maximum);
    void placeSearchProgress(int panel, const QRect& rect);

    // Language pickers (MainWindowLanguages.cpp).
    void bindLanguagePickers();
    void bindLanguagePicker(QPushButton* button, QMenu* menu, QLabel* label, dorvanik::Language& chosen);
    void fetchLanguageList();
    void openLanguageMenu(QMenu* menu);
    dorvanik::Result<void> fillLanguageMenus(const dorvanik::platform::DocumentContent& page);

    // Word list (MainWindowWordList.cpp).
    void bindWordList();

    // History of lookups (MainWindowHistory.cpp).
    void buildHistoryMenu();
    void bindHistory();

    // The on-screen Pashto keyboard (MainWindowPashtoKeyboard.cpp).
    void bindPashtoKeyboard();
    void togglePashtoKeyboard();

    // The words under the word fields (MainWindowSuggestions.cpp).
    void bindSuggestions();
    dorvanik::WordSuggestions* suggestWords(QLineEdit* field, bool toPashto,
                                            dorvanik::platform::SuggestionList** list);

    Controls m_controls;
    dorvanik::ServiceSettings m_settings;
    QString m_clientCode;
    // Each panel's chosen language; its label only shows the caption it was chosen by.
    dorvanik::Language m_toPashtoLanguage = dorvanik::Language::english();
    dorvanik::Language m_fromPashtoLanguage = dorvanik::Language::english();

    std::unique_ptr<dorvanik::platform::TrayIcon> m_tray;
    dorvanik::WordSuggestions* m_toPashtoSuggestions = nullptr;
    dorvanik::WordSuggestions* m_pashtoSuggestions = nullptr;
};
