#include "startup/Startup.h"

#include "anki_cards/AnkiCards.h"
#include "clipboard_translation/ClipboardTranslation.h"
#include "core/AnkiConnect.h"
#include "core/BuiltInPages.h"
#include "core/BundledService.h"
#include "core/ColourScheme.h"
#include "core/HistorySaver.h"
#include "core/LookupHistory.h"
#include "core/Preferences.h"
#include "core/RestingSchedule.h"
#include "core/Settings.h"
#include "main_window/MainWindow.h"
#include "platform/Appearance.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/InstanceLock.h"
#include "platform/LocalService.h"
#include "platform/web/BrowserEngine.h"
#include "popup_window/PopupWindow.h"
#include "resources/Pictures.h"
#include "startup/WindowLinks.h"
#include "word_list/WordListWindow.h"

#include <QCoreApplication>
#include <QProcessEnvironment>

#include <chrono>
#include <memory>
#include <optional>

#include <unistd.h>

namespace dorvanik {

namespace {

using std::chrono::milliseconds;

// The bundled service the client runs for this session, and where the windows find it when it
// is not at the default address.
struct RunningService
{
    std::unique_ptr<platform::LocalService> service;
    std::optional<QString> privateBase;
};

BundledServicePlan planForDefaultAddress(const BundledServiceAddress& address)
{
    const auto tables = platform::LocalService::socketTables();
    std::optional<QList<uint>> owners;
    if (tables) {
        owners = listenerOwners(*tables, address);
    }
    return bundledServicePlan(owners, ::geteuid());
}

// Starts the service on a loopback port of the client's own, for as long as the client runs;
// silent unless it fails. A port taken between its choice and the service's start is chosen again.
RunningService startPrivately(const BundledServiceAddress& taken)
{
    QString why;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const quint16 port = platform::LocalService::freeLoopbackPort(taken.host);
        if (port == 0) {
            why = QStringLiteral("no free port on ") + taken.host;
            break;
        }
        const BundledServiceAddress own{taken.host, port};
        auto service = std::make_unique<platform::LocalService>(own.host, own.port);
        const auto started = service->start(bundledServicePrograms(QCoreApplication::applicationDirPath()),
                                            bundledServiceArguments(own), milliseconds(2000), &why);
        if (started != platform::LocalService::Started::Failed) {
            if (started == platform::LocalService::Started::StillStarting) {
                qWarning("The dictionary service is still starting (%s); the window opens meanwhile.",
                         qPrintable(why));
            }
            return {std::move(service),
                    QStringLiteral("http://") + own.host + QLatin1Char(':') + QString::number(own.port)};
        }
        // Only a port taken meanwhile is worth another try.
        const auto tables = platform::LocalService::socketTables();
        if (!tables || listenerOwners(*tables, own).isEmpty()) {
            break;
        }
    }
    const QString message = servicePrivateStartFailedMessage(taken, why);
    qWarning("%s", qPrintable(message));
    platform::showMessage(message);
    return {};
}

// The dictionary comes with the program: when nobody chose another service and nothing answers at
// the bundled one's address, it is started for this session (and ends with it). A service at that
// address is used only when it runs as this user; when another user's program holds it, the
// client starts its own on a port of its own. When a program of this user that is not the service
// holds it, the user is told once the start is done.
RunningService makeSureServiceRuns(const QProcessEnvironment& environment)
{
    const auto address = bundledServiceAddress(environment);
    if (!address) {
        return {};
    }
    BundledServicePlan plan = planForDefaultAddress(*address);
    if (plan == BundledServicePlan::StartAtDefault) {
        auto service = std::make_unique<platform::LocalService>(address->host, address->port);
        QString why;
        switch (service->start(bundledServicePrograms(QCoreApplication::applicationDirPath()),
                               bundledServiceArguments(*address), milliseconds(2000), &why)) {
        case platform::LocalService::Started::Listening:
            return {std::move(service), std::nullopt};
        case platform::LocalService::Started::StillStarting:
            qWarning("The dictionary service is still starting (%s); the window opens meanwhile.",
                     qPrintable(why));
            return {std::move(service), std::nullopt};
        case platform::LocalService::Started::Failed:
            break;
        }
        // Taken since it was looked at: by whom decides, as at first.
        plan = planForDefaultAddress(*address);
        if (plan == BundledServicePlan::StartAtDefault) {
            qWarning("%s", qPrintable(serviceNotStartedMessage(*address, why)));
            return {std::move(service), std::nullopt};
        }
    }
    if (plan == BundledServicePlan::StartPrivately) {
        return startPrivately(*address);
    }
    auto service = std::make_unique<platform::LocalService>(address->host, address->port);
    QObject::connect(service.get(), &platform::LocalService::answered, service.get(),
                     [address = *address](const QByteArray& header) {
                         if (header.isEmpty() || isBundledServiceAnswer(header)) {
                             return;
                         }
                         const QString message = serviceAddressTakenMessage(address);
                         qWarning("%s", qPrintable(message));
                         platform::showMessage(message);
                     });
    service->askHeader(QByteArrayLiteral("/dorvanik/getLanguages.php"), milliseconds(3000));
    return {std::move(service), std::nullopt};
}

} // namespace

int runProgram(int argc, char** argv)
{
    using platform::Application;

    platform::prepareBrowserEngine();
    const auto instanceLock = platform::InstanceLock::tryAcquire(QStringLiteral("dorvanik-instance.lock"));
    if (!instanceLock.error.isEmpty()) {
        // No safe place to mark the running instance: say so, rather than claim one is running.
        qWarning("%s", qPrintable(instanceLock.error));
        Application failed(argc, argv);
        platform::showErrorReport(instanceLock.error);
        failed.terminate();
        return 1;
    }
    if (!instanceLock.lock) {
        // Refused: one box, no windows, no title.
        Application refused(argc, argv);
        platform::showMessage(
            QStringLiteral("Dorvanik is already Running. Please click on the icon near the date/clock."));
        refused.terminate();
        return 0;
    }

    Application application(argc, argv);
    application.setTitle(QStringLiteral("Dorvanik Dictionaries 2016"));
    application.setWindowIcon(resources::programIcon());
    application.setDesktopFileName(QStringLiteral("org.dorvanik.Dictionaries"));
    // Pages follow the desktop's colour scheme as it is when the program starts: the engine reads
    // it once, before the first window's views start it.
    const platform::DesktopAppearance appearance = platform::desktopAppearance();
    platform::preferDarkPages(
        desktopColourScheme(appearance.portalColourScheme, appearance.windowLightness) == ColourScheme::Dark);
    platform::setOwnPageStyle(ownPageColourStyle());

    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList warnings;
    ServiceSettings settings = serviceSettings(environment, &warnings);
    RestingSchedule resting(restAfter(environment, &warnings));
    for (const QString& warning : warnings) {
        qWarning("%s", qPrintable(warning));
    }
    // Declared before the windows, so that it ends after them.
    const RunningService bundledService = makeSureServiceRuns(environment);
    if (bundledService.privateBase) {
        // The product site's pages come from the bundled service too, unless the user chose a site
        // elsewhere: nothing is asked of the default address another user holds.
        if (settings.siteBase == defaultServiceBase()) {
            settings.siteBase = *bundledService.privateBase;
        }
        settings.serviceBase = *bundledService.privateBase;
    }

    auto mainWindow = std::make_unique<MainWindow>(settings);
    application.setMainWindow(mainWindow.get());
    auto popupWindow = std::make_unique<PopupWindow>(settings);
    auto wordListWindow = std::make_unique<WordListWindow>(settings);
    // Made after the windows it serves, gone before them.
    ClipboardTranslation clipboardTranslation(settings, *popupWindow);
    AnkiCards ankiCards(settings, kAnkiConnectPort, wordListWindow.get());
    linkWordList(*mainWindow, *wordListWindow);
    linkAnkiCards(*wordListWindow, ankiCards);
    linkClipboardTranslation(*mainWindow, clipboardTranslation);
    linkResting(*mainWindow, *popupWindow, resting);
    // A damaged history file gives what can be read of it, silently; one that cannot be read at all
    // is said on standard error, and the history starts empty.
    const auto keptHistory = readHistory(historyPath());
    if (!keptHistory) {
        qWarning("%s", qPrintable(keptHistory.error().message));
    }
    LookupHistory history(keptHistory ? keptHistory.value() : HistoryEntries{});
    HistorySaver historySaver(historyPath());
    linkHistory(*mainWindow, *popupWindow, history, historySaver, popupLookupsJoinHistory());

    mainWindow->centreOnScreen();
    mainWindow->show();
    application.run();
    return 0;
}

} // namespace dorvanik
