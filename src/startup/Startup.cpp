#include "startup/Startup.h"

#include "clipboard_translation/ClipboardTranslation.h"
#include "core/BundledService.h"
#include "core/RestingSchedule.h"
#include "core/Settings.h"
#include "main_window/MainWindow.h"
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

namespace dorvanik {

namespace {

using std::chrono::milliseconds;

// The dictionary comes with the program: when nobody chose another service and nothing answers at
// the bundled one's address, it is started for this session (and ends with it). When something
// else holds the address, the user is told once the start is done.
std::unique_ptr<platform::LocalService> makeSureServiceRuns(const QProcessEnvironment& environment)
{
    const auto address = bundledServiceAddress(environment);
    if (!address) {
        return nullptr;
    }
    auto service = std::make_unique<platform::LocalService>(address->host, address->port);
    if (!service->isListening(milliseconds(1000))) {
        QString why;
        switch (service->start(bundledServicePrograms(QCoreApplication::applicationDirPath()),
                               bundledServiceArguments(*address), milliseconds(2000), &why)) {
        case platform::LocalService::Started::Listening:
            break;
        case platform::LocalService::Started::StillStarting:
            qWarning("The dictionary service is still starting (%s); the window opens meanwhile.",
                     qPrintable(why));
            break;
        case platform::LocalService::Started::Failed:
            qWarning("%s", qPrintable(serviceNotStartedMessage(*address, why)));
            break;
        }
        return service;
    }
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
    return service;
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

    const QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    QStringList warnings;
    const ServiceSettings settings = serviceSettings(environment, &warnings);
    RestingSchedule resting(restAfter(environment, &warnings));
    for (const QString& warning : warnings) {
        qWarning("%s", qPrintable(warning));
    }
    // Declared before the windows, so that it ends after them.
    const auto bundledService = makeSureServiceRuns(environment);

    auto mainWindow = std::make_unique<MainWindow>(settings);
    application.setMainWindow(mainWindow.get());
    auto popupWindow = std::make_unique<PopupWindow>(settings);
    auto wordListWindow = std::make_unique<WordListWindow>(settings);
    // Made after the windows it serves, gone before them.
    ClipboardTranslation clipboardTranslation(settings, *popupWindow);
    linkWordList(*mainWindow, *wordListWindow);
    linkClipboardTranslation(*mainWindow, clipboardTranslation);
    linkResting(*mainWindow, *popupWindow, resting);

    mainWindow->centreOnScreen();
    mainWindow->show();
    application.run();
    return 0;
}

} // namespace dorvanik
