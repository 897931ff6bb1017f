#include "popup_window/PopupWindow.h"

#include "core/CopiedWord.h"
#include "core/SearchAddress.h"

#include "platform/WindowSystem.h"
#include "platform/web/BrowserView.h"
#include "platform/widgets/Layout.h"
#include "resources/Pictures.h"
#include "results/ResultsViewGuard.h"
#include "results/ResultsViewZoom.h"

#include <QBitmap>
#include <QLabel>
#include <QToolButton>

#include <algorithm>

namespace {

// The copied word's top, and the page's below it.
constexpr int kWordTop = 26;
constexpr int kResultsTop = 59;

} // namespace

PopupWindow::PopupWindow(const dorvanik::ServiceSettings& settings, QWidget* parent)
    : Window(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("popupWindow"));
    setWindowTitle(QStringLiteral("Dorvanik Dictionaries 2016"));
    // No frame, no taskbar entry, above every other window, and never the keyboard focus.
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                   Qt::WindowDoesNotAcceptFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(322, 409);
    const bool translucent = dorvanik::platform::WindowSystem::current().prepareFloatingWindow(*this);

    m_client = new QWidget(this);
    // Where the window is truly translucent, the desktop shows around the skin by itself.
    m_client->setAutoFillBackground(!translucent);
    QPalette background = m_client->palette();
    background.setColor(QPalette::Window, QColor(149, 74, 0));
    m_client->setPalette(background);
    setCentralWidget(m_client);

    auto* skin = new QLabel(m_client);
    const QPixmap skinPicture = dorvanik::resources::popupSkin();
    skin->setPixmap(skinPicture);
    skin->setGeometry(-1, 0, skinPicture.width(), skinPicture.height());
    // The skin alone gives the popup its outline.
    setMask(QRegion(skinPicture.mask()).translated(-1, 0));

    m_wordLabel = new QLabel(m_client);
    m_wordLabel->setObjectName(QStringLiteral("wordLabel"));
    m_wordLabel->setFont(dorvanik::platform::tahoma(19, true));
    m_wordLabel->setStyleSheet(QStringLiteral("QLabel { color: rgb(0, 128, 0); background: transparent; }"));
    m_wordLabel->setWordWrap(false);
    m_wordLabel->setTextFormat(Qt::PlainText);
    m_wordLabel->move(22, kWordTop);

    m_closeButton = new QToolButton(m_client);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    m_closeButton->setGeometry(280, 16, 27, 27);
    m_closeButton->setIcon(QIcon(dorvanik::resources::closeImage(27)));
    m_closeButton->setIconSize(QSize(27, 27));
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setAccessibleName(QStringLiteral("Close"));
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; }"));
    connect(m_closeButton, &QToolButton::clicked, this, &QWidget::hide);
}

PopupWindow::~PopupWindow() = default;

dorvanik::platform::BrowserView* PopupWindow::resultsView()
{
    if (!m_resultsView) {
        dorvanik::platform::BrowserViewSettings popupView;
        popupView.swallowedCtrlKeys = QStringLiteral("NOPS");
        popupView.noTextSelection = true;
        popupView.noContextMenu = true;
        popupView.noPageDialogs = true;
        popupView.acceptDrops = true;
        popupView.zoomKeys = true;
        popupView.pagesInPlace = true;
        m_resultsView = new dorvanik::platform::BrowserView(popupView, m_client);
        m_resultsView->setObjectName(QStringLiteral("resultsView"));
        m_resultsView->setGeometry(14, kResultsTop, 293, 285);
        dorvanik::guardResultsView(*m_resultsView, dorvanik::ResultsView::Popup, m_settings.serviceBase);
        dorvanik::keepResultsViewZoom(*m_resultsView, dorvanik::ResultsView::Popup);
        m_resultsView->show();
    }
    return m_resultsView;
}

void PopupWindow::prepare()
{
    resultsView()->prepareForPagesOf(dorvanik::languageListAddress(m_settings.serviceBase));
}

void PopupWindow::showWord(const QString& word, const QString& address, const QPoint& position)
{
    // A Pashto word comes from a face that has every letter of it: Tahoma lacks two, and a word
    // drawn from two faces loses the joins between its letters. Its taller lines are cut to the
    // strip above the page, which its letters fit.
    QFont face = dorvanik::platform::tahoma(19, true);
    if (dorvanik::isPashtoScript(word)) {
        face.setFamilies({QStringLiteral("Noto Sans Arabic"), QStringLiteral("Tahoma")});
    }
    m_wordLabel->setFont(face);
    m_wordLabel->setText(word);
    m_wordLabel->adjustSize();
    m_wordLabel->resize(m_wordLabel->width(), std::min(m_wordLabel->height(), kResultsTop - kWordTop));
    move(position);
    if (!isVisible()) {
        dorvanik::platform::WindowSystem::current().keepOffTaskbar(*this);
        show();
    }
    // Each word puts the popup back at the top of the stay-on-top windows.
    raise();
    // The bubble goes up with its word first; its page follows (the first one also makes the view).
    resultsView()->navigate(address);
}
