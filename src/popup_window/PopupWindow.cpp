#include "popup_window/PopupWindow.h"

#include "platform/BrowserView.h"
#include "results/ResultsViewGuard.h"

PopupWindow::PopupWindow(const dorvanik::ServiceSettings& settings, QWidget* parent)
    : Window(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("popupWindow"));
    auto* client = new QWidget(this);
    setCentralWidget(client);

    dorvanik::platform::BrowserViewSettings popupView;
    popupView.swallowedCtrlKeys = QStringLiteral("NOPS");
    popupView.noTextSelection = true;
    popupView.noContextMenu = true;
    popupView.noPageDialogs = true;
    popupView.acceptDrops = true;
    m_resultsView = new dorvanik::platform::BrowserView(popupView, client);
    m_resultsView->setObjectName(QStringLiteral("resultsView"));
    m_resultsView->setGeometry(14, 59, 293, 285);
    dorvanik::guardResultsView(*m_resultsView, dorvanik::ResultsView::Popup, m_settings.serviceBase);
}
