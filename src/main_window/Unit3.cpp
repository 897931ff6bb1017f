#include "main_window/Unit3.h"

#include "lookup/SearchAddress.h"
#include "lookup/WelcomePage.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/EmbeddedWB.h"
#include "resources/Pictures.h"
#include "word_list/ResultsViewGuard.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

using dorvanik::platform::BrowserViewSettings;
using dorvanik::platform::TEmbeddedWB;

namespace {

QFont tahoma(int pixels, bool bold = false)
{
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

template <typename W> W* place(W* widget, int left, int top, int width, int height)
{
    widget->setGeometry(left, top, width, height);
    return widget;
}

QLabel* panelLabel(const QString& text, QWidget* parent, int left, int top, int width, int height)
{
    auto* label = place(new QLabel(text, parent), left, top, width, height);
    label->setFont(tahoma(16));
    label->setLayoutDirection(Qt::LeftToRight);
    return label;
}

QLabel* languageLabel(QWidget* parent, int left, int top)
{
    auto* label = new QLabel(QStringLiteral("English"), parent);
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

QGroupBox* lookupPanel(const QString& caption, QWidget* parent, int top, int height)
{
    auto* box = place(new QGroupBox(caption, parent), 8, top, 393, height);
    box->setFont(tahoma(16, true));
    box->setStyleSheet(QStringLiteral("QGroupBox::title { color: maroon; }"));
    return box;
}

} // namespace

TForm3::TForm3(const dorvanik::ServiceSettings& settings, QWidget* parent)
    : TForm(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Dorvanik Dictionaries 2016 "));
    setWindowIcon(dorvanik::resources::programIcon());
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(tahoma(11));
    buildControls();
    buildMenus();
    bindEvents();
    setFixedSize(sizeHint());
    FormCreate();
}

TForm3::~TForm3() = default;

void TForm3::buildControls()
{
    ClientArea = new QWidget(this);
    ClientArea->setFixedSize(824, 623);
    ClientArea->setAutoFillBackground(true);
    ClientArea->setBackgroundRole(QPalette::Button);
    setCentralWidget(ClientArea);

    GroupBox1 =
        lookupPanel(QStringLiteral("  Translate from another language to Pashto "), ClientArea, 14, 197);
    Button1 = ellipsisButton(GroupBox1, 305, 57, 31);
    Label3 = panelLabel(QStringLiteral("Select another language:"), GroupBox1, 9, 59, 175, 19);
    lblLang1 = languageLabel(GroupBox1, 211, 59);
    Label4 = panelLabel(QStringLiteral("Enter a word:"), GroupBox1, 13, 110, 97, 19);
    Edit1 = wordEdit(GroupBox1, 135, 110, 238, Qt::LeftToRight);
    btnSearchAnotherLang = place(new QPushButton(QStringLiteral("Search"), GroupBox1), 13, 156, 75, 25);

    GroupBox2 =
        lookupPanel(QStringLiteral("  Translate from Pashto to another language: "), ClientArea, 224, 181);
    btnFromPashto = place(new QPushButton(QStringLiteral("Search"), GroupBox2), 9, 138, 75, 25);
    Label9 = panelLabel(QStringLiteral("Enter a Pashto word:"), GroupBox2, 11, 56, 149, 19);
    Edit2 = wordEdit(GroupBox2, 200, 48, 173, Qt::RightToLeft);
    Label7 = panelLabel(QStringLiteral("Select another language:"), GroupBox2, 9, 101, 175, 19);
    lblLang2 = languageLabel(GroupBox2, 211, 100);
    Button2 = ellipsisButton(GroupBox2, 301, 96, 33);

    // Tab order within each panel.
    setTabOrder(Button1, Edit1);
    setTabOrder(Edit1, btnSearchAnotherLang);
    setTabOrder(btnFromPashto, Edit2);
    setTabOrder(Edit2, Button2);

    BrowserViewSettings mainView;
    mainView.disableCtrlShortcuts = QStringLiteral("NPOATY+-");
    mainView.disableTextSelect = true;
    mainView.disableContextMenus = true;
    mainView.disableDialogs = true;
    mainView.acceptDrops = false;
    wb = place(new TEmbeddedWB(mainView, ClientArea), 407, 14, 410, 445);
    wb->setObjectName(QStringLiteral("wb"));

    Image4 = place(new QLabel(ClientArea), 4, 411, 33, 32);
    Image4->setPixmap(dorvanik::resources::wordListPicture(32));
    Image4->setScaledContents(true);
    Image4->setCursor(Qt::PointingHandCursor);
    Label10 = place(new QLabel(QStringLiteral("My words list"), ClientArea), 43, 421, 93, 19);
    Label10->setFont(tahoma(16));
    Label10->setCursor(Qt::PointingHandCursor);

    CheckBox1 =
        place(new QCheckBox(
                  QStringLiteral("Translate a word when I copy it into the clipboard [English words only]"),
                  ClientArea),
              8, 465, 533, 19);
    CheckBox1->setFont(tahoma(16));
    CheckBox1->setChecked(false);

    BrowserViewSettings banner;
    banner.disableCtrlShortcuts = QStringLiteral("NPOATY+-");
    banner.disableContextMenus = true;
    banner.disableDialogs = true;
    banner.acceptDrops = false;
    wb3 = place(new TEmbeddedWB(banner, ClientArea), 0, 495, 824, 98);
    wb3->setObjectName(QStringLiteral("wb3"));

    StatusBar1 = place(new dorvanik::platform::TStatusBar({50, 50}, ClientArea), 0, 593, 824, 30);
    ProgressBar1 = new QProgressBar(ClientArea);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setMinimum(0);
    ProgressBar1->hide();

    // The language view lies above the client area and is never seen: a page without a view.
    wb2 = place(new TEmbeddedWB(BrowserViewSettings{}, ClientArea, TEmbeddedWB::Presentation::PageOnly), 768,
                -200, 300, 150);
    wb2->setObjectName(QStringLiteral("wb2"));
    wb2->hide();

    Memo1 = new QPlainTextEdit(QStringLiteral("Memo1"), ClientArea);
    Memo1->hide();
    memoHTML = new QPlainTextEdit(dorvanik::welcomePageBody(), ClientArea);
    memoHTML->hide();
    txtCode = new QLineEdit(m_settings.clientCode, ClientArea);
    txtCode->hide();
}

void TForm3::buildMenus()
{
    QMenuBar* MainMenu1 = menuBar();
    MainMenu1->setLayoutDirection(Qt::LeftToRight);
    N1 = MainMenu1->addMenu(QStringLiteral("File"));
    N4 = N1->addAction(QStringLiteral("Exit"));
    N2 = MainMenu1->addMenu(QStringLiteral("Word"));
    N8 = N2->addAction(QIcon(dorvanik::resources::menuImage(1)), QStringLiteral("My words list"));
    N9 = N2->addSeparator();
    N6 = N2->addAction(QStringLiteral("Translate from another language to Pashto"));
    N5 = N2->addAction(QIcon(dorvanik::resources::menuImage(0)),
                       QStringLiteral("Translate from Pashto to another language"));
    N3 = MainMenu1->addMenu(QStringLiteral("Help"));
    N7 = N3->addAction(QStringLiteral("How can I use this software"));

    PopupMenu1 = new QMenu(this);
    PopupMenu2 = new QMenu(this);
    PopupMenu3 = new QMenu(this);
}

void TForm3::bindEvents()
{
    connect(btnSearchAnotherLang, &QPushButton::clicked, this, &TForm3::btnSearchAnotherLangClick);
    connect(btnFromPashto, &QPushButton::clicked, this, &TForm3::btnFromPashtoClick);
    new dorvanik::platform::KeyUpWatcher(Edit1, [this](int key) { Edit1KeyUp(key); });
    new dorvanik::platform::KeyUpWatcher(Edit2, [this](int key) { Edit2KeyUp(key); });
    wb->OnProgressChange = [this](int progress, int maximum) {
        wbProgressChange(progress, maximum);
    };
    wb3->OnProgressChange = [this](int progress, int maximum) {
        wbProgressChange(progress, maximum);
    };
    wb->OnDocumentComplete = [this] {
        wbDocumentComplete();
    };
    wb->OnBeforeNavigate2 = [this](const QString& address, bool& cancel) {
        wbBeforeNavigate2(address, cancel);
    };
    wb->OnNavigateError = [this] {
        wbNavigateError();
    };
    wb->OnCommandStateChange = [this](int command, bool enabled) {
        wbCommandStateChange(command, enabled);
    };
    StatusBar1->OnDrawPanel = [this](int index, const QRect& rect) {
        StatusBar1DrawPanel(index, rect);
    };
    connect(N4, &QAction::triggered, this, &TForm3::N4Click);
    connect(N5, &QAction::triggered, this, &TForm3::N5Click);
    connect(N6, &QAction::triggered, this, &TForm3::N6Click);
    connect(N7, &QAction::triggered, this, &TForm3::N7Click);
}

void TForm3::FormCreate()
{
    // The progress bar lives in the second status panel, with no border of its own.
    ProgressBar1->setParent(StatusBar1);
    ProgressBar1->setStyleSheet(QStringLiteral("QProgressBar { border: none; }"));
    StatusBar1DrawPanel(1, StatusBar1->panelRect(1));
}

void TForm3::FormActivate()
{
    Edit1->setFocus(Qt::ActiveWindowFocusReason);
    if (!wb->DocumentLoaded()) {
        wb->LoadFromString(dorvanik::welcomePage(memoHTML->toPlainText()));
    }
    wb2->Go(m_settings.serviceBase + QStringLiteral("/dorvanik/getLanguages.php"));
    wb3->Go(m_settings.siteBase + QStringLiteral("/alerts/index.php?version=1&software=PC"));
}

void TForm3::FormCloseQuery(bool& canClose)
{
    // Until the program can rest in the notification area, closing the main window ends it.
    canClose = true;
    if (auto* application = dorvanik::platform::TApplication::instance()) {
        application->Terminate();
    }
}

void TForm3::searchInMainView(const QString& word, const QString& lang)
{
    ProgressBar1->show();
    ProgressBar1->setMaximum(100);
    ProgressBar1->setValue(50);
    wb->Go(dorvanik::searchAddress(m_settings.serviceBase, word, lang, txtCode->text()));
}

void TForm3::btnSearchAnotherLangClick()
{
    searchInMainView(Edit1->text(), dorvanik::langToPashto(dorvanik::languageName(lblLang1->text())));
}

void TForm3::btnFromPashtoClick()
{
    searchInMainView(Edit2->text(), dorvanik::langFromPashto(dorvanik::languageName(lblLang2->text())));
}

void TForm3::Edit1KeyUp(int key)
{
    if (key == dorvanik::platform::KeyUpWatcher::kEnter) {
        btnSearchAnotherLangClick();
    }
}

void TForm3::Edit2KeyUp(int key)
{
    if (key == dorvanik::platform::KeyUpWatcher::kEnter) {
        btnFromPashtoClick();
    }
}

void TForm3::wbProgressChange(int progress, int maximum)
{
    ProgressBar1->setMaximum(maximum);
    ProgressBar1->setValue(progress);
}

void TForm3::wbDocumentComplete()
{
    ProgressBar1->hide();
}

void TForm3::wbBeforeNavigate2(const QString& address, bool& cancel)
{
    dorvanik::resultsViewBeforeNavigate(*wb, dorvanik::ResultsView::Main, m_settings.serviceBase, address,
                                        cancel);
}

void TForm3::wbNavigateError()
{
    dorvanik::resultsViewNavigateError(*wb);
}

void TForm3::wbCommandStateChange(int command, bool enabled)
{
    Q_UNUSED(enabled)
    // The engine's general notice that its command states may have changed.
    if (command == -1) {
        wb->EmptyTextSelection();
    }
}

void TForm3::StatusBar1DrawPanel(int index, const QRect& rect)
{
    if (index == 1) {
        ProgressBar1->setGeometry(rect.left(), rect.top(), rect.width() - 15, rect.height());
    }
}

void TForm3::N4Click()
{
    if (auto* application = dorvanik::platform::TApplication::instance()) {
        application->Minimize();
    }
}

void TForm3::N5Click()
{
    Edit2->setFocus(Qt::OtherFocusReason);
}

void TForm3::N6Click()
{
    Edit1->setFocus(Qt::OtherFocusReason);
}

void TForm3::N7Click()
{
    QString address = m_settings.siteBase + QStringLiteral("/j/help.php?product=PCSoftware&version=2016");
    address.replace(QLatin1Char('"'), QStringLiteral("%22"));
    dorvanik::platform::ShellOpen(address);
}
