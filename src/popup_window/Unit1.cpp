#include "popup_window/Unit1.h"

#include "platform/EmbeddedWB.h"
#include "word_list/ResultsViewGuard.h"

TForm1::TForm1(const dorvanik::ServiceSettings& settings, QWidget* parent)
    : TForm(parent), m_settings(settings)
{
    setObjectName(QStringLiteral("Form1"));
    auto* client = new QWidget(this);
    setCentralWidget(client);

    dorvanik::platform::BrowserViewSettings popupView;
    popupView.disableCtrlShortcuts = QStringLiteral("NOPS");
    popupView.disableTextSelect = true;
    popupView.disableContextMenus = true;
    popupView.disableDialogs = true;
    popupView.acceptDrops = true;
    wb = new dorvanik::platform::TEmbeddedWB(popupView, client);
    wb->setObjectName(QStringLiteral("wb"));
    wb->setGeometry(14, 59, 293, 285);
    wb->OnBeforeNavigate2 = [this](const QString& address, bool& cancel) {
        wbBeforeNavigate2(address, cancel);
    };
    wb->OnNavigateError = [this] {
        wbNavigateError();
    };
}

void TForm1::wbBeforeNavigate2(const QString& address, bool& cancel)
{
    dorvanik::resultsViewBeforeNavigate(*wb, dorvanik::ResultsView::Popup, m_settings.serviceBase, address,
                                        cancel);
}

void TForm1::wbNavigateError()
{
    dorvanik::resultsViewNavigateError(*wb);
}
