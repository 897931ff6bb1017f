#include "main_window/MainWindow.h"

#include "core/NoticesBanner.h"
#include "core/SearchAddress.h"
#include "core/WelcomePage.h"
#include "core/WordSuggestions.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/TrayIcon.h"
#include "platform/web/BrowserView.h"
#include "platform/widgets/AccessKeyLabel.h"
#include "platform/widgets/KeyUpWatcher.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/StatusBar.h"
#include "resources/Pictures.h"
#include "results/ResultsViewGuard.h"
#include "results/ResultsViewZoom.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>

using dorvanik::platform::BrowserView;
using dorvanik::platform::BrowserViewSettings;

using dorvanik::platform::place;
using dorvanik::platform::tahoma;

namespace {

// The direction is set on the label itself, so it stays left to right whatever the parent's
// direction is.
QLabel* panelLabel(const QString& text, QWidget* parent, int left, int top, int width, int height)
{
    auto* label = place(new QLabel(text, parent), left, top, width, height);
    label->setFont(tahoma(16));
    label->setLayoutDirection(Qt::LeftToRight);
    return label;
}

QLabel* languageLabel(QWidget* parent, int left, int top)
{
    // The chosen language's caption keeps its access-key marker, drawn as an underline.
    auto* label = new dorvanik::platform::AccessKeyLabel(dorvanik::Language::english().name, parent);
    label->setFont(tahoma(16));
    label->move(left, top);
    label->adjustSize();
    return label;
}

QLineEdit* wordEdit(QWidget* parent, int left, int top, int width, Qt::LayoutDirection direction)
{
    auto* edit = place(new QLineEdit(parent), left, top, width, 31);
    edit->setFrame(false);
    edit->setFont(tahoma(19));
    edit->setLayoutDirection(direction);
    return edit;
}

QPushButton* ellipsisButton(QWidget* parent, int left, int top, int height)
{
    auto* button = place(new QPushButton(QStringLiteral("..."), parent), left, top, 39, height);
    button->setFont(tahoma(16, true));
    return button;
}

// Both panels span 8 to 401 across, just left of the results view at 407. Controls inside a panel
// are placed from the panel's own corner: the word field at 135, 110 in the panel at 8, 14 stands
// at 143, 124 in the client area.
QGroupBox* lookupPanel(const QString& caption, QWidget* parent, int top, int height)
{
    auto* box = place(new QGroupBox(caption, parent), 8, top, 393, height);
    box->setFont(tahoma(16, true));
    box->setStyleSheet(QStringLiteral("QGroupBox::title { color: maroon; }"));
    return box;
}

} // namespace

MainWindow::MainWindow(const dorvanik::ServiceSettings& settings, QWidget* parent)
    : Window(parent), m_settings(settings), m_clientCode(settings.clientCode)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(QStringLiteral("Dorvanik Dictionaries 2016 "));
    setWindowIcon(dorvanik::resources::programIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(tahoma(11));
    buildControls();
    buildMenus();
    bindEvents();
    bindLanguagePickers();
    bindWordList();
    bindHistory();
    // Before the lists under the fields: Escape closes the list first, then the keyboard.
    bindPashtoKeyboard();
    bindSuggestions();
    bindTray();
    bindNoticesBanner();
    setFixedSize(sizeHint());

    // The progress bar lives in the second status panel, with no border of its own.
    m_controls.searchProgress->setParent(m_controls.statusBar);
    m_controls.searchProgress->setStyleSheet(QStringLiteral("QProgressBar { border: none; }"));
    placeSearchProgress(1, m_controls.statusBar->panelRect(1));
}

MainWindow::~MainWindow() = default;

void MainWindow::buildControls()
{
    Controls& c = m_controls;
    auto* clientArea = new QWidget(this);
    clientArea->setFixedSize(824, 623);
    clientArea->setAutoFillBackground(true);
    clientArea->setBackgroundRole(QPalette::Button);
    setCentralWidget(clientArea);

    c.toPashtoPanel =
        lookupPanel(QStringLiteral("  Translate from another language to Pashto "), clientArea, 14, 197);
    c.toPashtoLanguageButton = ellipsisButton(c.toPashtoPanel, 305, 57, 31);
    QLabel* toPashtoLanguageCaption =
        panelLabel(QStringLiteral("Select another language:"), c.toPashtoPanel, 9, 59, 175, 19);
    c.toPashtoLanguageLabel = languageLabel(c.toPashtoPanel, 211, 59);
    QLabel* toPashtoWordCaption =
        panelLabel(QStringLiteral("Enter a word:"), c.toPashtoPanel, 13, 110, 97, 19);
    c.toPashtoWordEdit = wordEdit(c.toPashtoPanel, 135, 110, 238, Qt::LeftToRight);
    c.toPashtoSearchButton =
        place(new QPushButton(QStringLiteral("Search"), c.toPashtoPanel), 13, 156, 75, 25);

    c.fromPashtoPanel =
        lookupPanel(QStringLiteral("  Translate from Pashto to another language: "), clientArea, 224, 181);
    c.fromPashtoSearchButton =
        place(new QPushButton(QStringLiteral("Search"), c.fromPashtoPanel), 9, 138, 75, 25);
    QLabel* pashtoWordCaption =
        panelLabel(QStringLiteral("Enter a Pashto word:"), c.fromPashtoPanel, 11, 56, 149, 19);
    c.pashtoWordEdit = wordEdit(c.fromPashtoPanel, 200, 48, 173, Qt::RightToLeft);
    // Pashto comes from a face that has every letter of it: Tahoma lacks two.
    QFont pashto = c.pashtoWordEdit->font();
    pashto.setFamilies({QStringLiteral("Noto Sans Arabic"), QStringLiteral("Tahoma")});
    c.pashtoWordEdit->setFont(pashto);
    QLabel* fromPashtoLanguageCaption =
        panelLabel(QStringLiteral("Select another language:"), c.fromPashtoPanel, 9, 101, 175, 19);
    c.fromPashtoLanguageLabel = languageLabel(c.fromPashtoPanel, 211, 100);
    c.fromPashtoLanguageButton = ellipsisButton(c.fromPashtoPanel, 301, 96, 33);

    // The Tab order is kept in one place, focusNextPrevChild (MainWindowKeyboard.cpp).
    // Assistive technology names each control after the caption beside it.
    toPashtoWordCaption->setBuddy(c.toPashtoWordEdit);
    pashtoWordCaption->setBuddy(c.pashtoWordEdit);
    c.toPashtoLanguageButton->setAccessibleName(toPashtoLanguageCaption->text());
    c.fromPashtoLanguageButton->setAccessibleName(fromPashtoLanguageCaption->text());

    BrowserViewSettings results;
    results.swallowedCtrlKeys = QStringLiteral("NPOATY+-");
    results.noTextSelection = true;
    results.noContextMenu = true;
    results.noPageDialogs = true;
    results.acceptDrops = false;
    results.zoomKeys = true;
    results.pagesInPlace = true;
    results.historyButtons = true;
    c.resultsView = place(new BrowserView(results, clientArea), 407, 14, 410, 445);
    c.resultsView->setObjectName(QStringLiteral("resultsView"));

    c.wordListIcon = place(new QLabel(clientArea), 4, 411, 33, 32);
    c.wordListIcon->setPixmap(dorvanik::resources::wordListPicture(32));
    c.wordListIcon->setScaledContents(true);
    c.wordListIcon->setCursor(Qt::PointingHandCursor);
    c.wordListLink = place(new QLabel(QStringLiteral("My words list"), clientArea), 43, 421, 93, 19);
    c.wordListLink->setFont(tahoma(16));
    c.wordListLink->setCursor(Qt::PointingHandCursor);

    c.translateCopiedWordCheck =
        place(new QCheckBox(
                  QStringLiteral("Translate a word when I copy it into the clipboard [English words only]"),
                  clientArea),
              8, 465, 533, 19);
    c.translateCopiedWordCheck->setFont(tahoma(16));
    c.translateCopiedWordCheck->setChecked(false);

    BrowserViewSettings banner;
    banner.swallowedCtrlKeys = QStringLiteral("NPOATY+-");
    banner.noContextMenu = true;
    banner.noPageDialogs = true;
    banner.acceptDrops = false;
    c.noticesBanner = place(new BrowserView(banner, clientArea), 0, 495, 824, 98);
    c.noticesBanner->setObjectName(QStringLiteral("noticesBanner"));

    c.statusBar = place(new dorvanik::platform::StatusBar({50, 50}, clientArea), 0, 593, 824, 30);
    c.searchProgress = new QProgressBar(clientArea);
    c.searchProgress->setTextVisible(false);
    c.searchProgress->setMinimum(0);
    c.searchProgress->hide();

    // The language list is read from a page that is never seen: a page without a view.
    c.languageListPage =
        place(new BrowserView(BrowserViewSettings{}, clientArea, BrowserView::Presentation::PageOnly), 768,
              -200, 300, 150);
    c.languageListPage->setObjectName(QStringLiteral("languageListPage"));
    c.languageListPage->hide();
}

void MainWindow::buildMenus()
{
    Controls& c = m_controls;
    QMenuBar* bar = menuBar();
    bar->setLayoutDirection(Qt::LeftToRight);
    c.fileMenu = bar->addMenu(QStringLiteral("File"));
    c.exitAction = c.fileMenu->addAction(QStringLiteral("Exit"));
    c.wordMenu = bar->addMenu(QStringLiteral("Word"));
    c.wordListAction =
        c.wordMenu->addAction(QIcon(dorvanik::resources::menuImage(1)), QStringLiteral("My words list"));
    c.wordMenu->addSeparator();
    c.toPashtoAction = c.wordMenu->addAction(QStringLiteral("Translate from another language to Pashto"));
    c.fromPashtoAction = c.wordMenu->addAction(QIcon(dorvanik::resources::menuImage(0)),
                                               QStringLiteral("Translate from Pashto to another language"));
    buildHistoryMenu();
    c.helpMenu = bar->addMenu(QStringLiteral("Help"));
    c.helpAction = c.helpMenu->addAction(QStringLiteral("How can I use this software"));

    c.toPashtoLanguageMenu = new QMenu(this);
    c.fromPashtoLanguageMenu = new QMenu(this);
    c.trayMenu = new QMenu(this);
}

// Connects the controls to the window's methods. It runs once, from the constructor; a second run
// would double the connections, and one click would then start two searches.
void MainWindow::bindEvents()
{
    using dorvanik::platform::KeyUpWatcher;
    const Controls& c = m_controls;
    connect(c.toPashtoSearchButton, &QPushButton::clicked, this, &MainWindow::searchToPashto);
    connect(c.fromPashtoSearchButton, &QPushButton::clicked, this, &MainWindow::searchFromPashto);
    // Enter released in a word field starts that panel's search.
    connect(new KeyUpWatcher(c.toPashtoWordEdit), &KeyUpWatcher::keyReleased, this, [this](int key) {
        if (key == KeyUpWatcher::kEnter) {
            searchToPashto();
        }
    });
    connect(new KeyUpWatcher(c.pashtoWordEdit), &KeyUpWatcher::keyReleased, this, [this](int key) {
        if (key == KeyUpWatcher::kEnter) {
            searchFromPashto();
        }
    });

    // Both the results view and the banner move the bar; only a finished result page hides it.
    connect(c.resultsView, &BrowserView::loadProgress, this, &MainWindow::showSearchProgress);
    connect(c.noticesBanner, &BrowserView::loadProgress, this, &MainWindow::showSearchProgress);
    connect(c.resultsView, &BrowserView::loadFinished, c.searchProgress, &QWidget::hide);
    dorvanik::guardResultsView(*c.resultsView, dorvanik::ResultsView::Main, m_settings.serviceBase);
    dorvanik::keepResultsViewZoom(*c.resultsView, dorvanik::ResultsView::Main);
    connect(c.resultsView, &BrowserView::selectionChanged, this, [this](int command, bool) {
        // The engine's general notice that its command states may have changed.
        if (command == -1) {
            // Drops whatever has been selected by then, so no selection lasts in the results view
            // past such a notice.
            m_controls.resultsView->emptyTextSelection();
        }
    });
    // The bar follows its panel each time the status bar reports one drawn; placeSearchProgress()
    // ignores panels other than 1.
    connect(c.statusBar, &dorvanik::platform::StatusBar::panelDrawn, this, &MainWindow::placeSearchProgress);

    // The two translate entries search nothing: they just put the cursor in the matching word
    // field. The handlers reach it through m_controls, since the name c ends with this method.
    connect(c.fromPashtoAction, &QAction::triggered, this,
            [this] { m_controls.pashtoWordEdit->setFocus(Qt::OtherFocusReason); });
    connect(c.toPashtoAction, &QAction::triggered, this,
            [this] { m_controls.toPashtoWordEdit->setFocus(Qt::OtherFocusReason); });
    connect(c.helpAction, &QAction::triggered, this, &MainWindow::openHelp);
}

void MainWindow::onActivated()
{
    const Controls& c = m_controls;
    c.toPashtoWordEdit->setFocus(Qt::ActiveWindowFocusReason);
    if (!c.resultsView->hasDocument()) {
        c.resultsView->showHtml(dorvanik::welcomePage(dorvanik::welcomePageBody()));
    }
    // The first search's page is then written into a page of the service prepared behind ours.
    c.resultsView->prepareForPagesOf(dorvanik::languageListAddress(m_settings.serviceBase));
    fetchLanguageList();
    c.noticesBanner->navigate(dorvanik::noticesPageAddress(m_settings.siteBase));
}

// The shared end of both searches: shows the bar half full as a first sign of work, then
// navigates. The view's own progress signals move the bar from there, and loadFinished hides it.
void MainWindow::searchInResultsView(const QString& word, const QString& lang)
{
    QProgressBar* progress = m_controls.searchProgress;
    progress->show();
    // The maximum goes first because QProgressBar ignores a value outside its range: if an earlier
    // load had left the maximum at 40, setting 50 would do nothing.
    progress->setMaximum(100);
    progress->setValue(50);
    m_controls.resultsView->navigate(
        dorvanik::searchAddress(m_settings.serviceBase, word, lang, m_clientCode));
}

void MainWindow::searchToPashto()
{
    m_toPashtoSuggestions->dismiss();
    searchInResultsView(m_controls.toPashtoWordEdit->text(), m_toPashtoLanguage.toPashto());
}

void MainWindow::searchFromPashto()
{
    m_pashtoSuggestions->dismiss();
    searchInResultsView(m_controls.pashtoWordEdit->text(), m_fromPashtoLanguage.fromPashto());
}

// Sets the maximum before the value, for the same reason as searchInResultsView(). As the minimum
// is 0, a maximum of 0 turns the bar into Qt's busy indicator.
void MainWindow::showSearchProgress(int progress, int maximum)
{
    // The bar's visibility is left alone: the banner's loading moves a hidden bar.
    m_controls.searchProgress->setMaximum(maximum);
    m_controls.searchProgress->setValue(progress);
}

void MainWindow::placeSearchProgress(int panel, const QRect& rect)
{
    if (panel == 1) {
        // The bar keeps 15 pixels free at the panel's right end: a panel 400 wide gets a bar 385
        // wide.
        m_controls.searchProgress->setGeometry(rect.left(), rect.top(), rect.width() - 15, rect.height());
    }
}

// The help page is handed to the desktop's browser, so the results view keeps what it shows.
void MainWindow::openHelp()
{
    dorvanik::platform::openInBrowser(dorvanik::helpPageAddress(m_settings.siteBase));
}

// Each call adds another label at the same spot, owned by the central widget, so a second call
// would cover the first notice rather than change it.
void MainWindow::showClipboardNotice(const QString& text)
{
    // Said once, beside the option, rather than an option that silently does nothing.
    auto* notice = new QLabel(text, centralWidget());
    notice->setObjectName(QStringLiteral("clipboardNotice"));
    notice->setWordWrap(true);
    // The box below has a fixed size, so the tooltip carries the full text in case it does not
    // fit.
    notice->setToolTip(text);
    // The notice fits between its neighbours: the check box ends at 541 across, and the banner
    // begins at 495 down, two pixels below the notice's end at 493.
    notice->setGeometry(545, 463, 275, 30);
    // A child added to a window that is already visible stays hidden until it is shown explicitly.
    notice->show();
}
