#include "startup/Startup.h"

#include "clipboard_translation/ClipboardTranslation.h"
#include "core/Settings.h"
#include "main_window/MainWindow.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/InstanceLock.h"
#include "platform/web/BrowserEngine.h"
#include "popup_window/PopupWindow.h"
#include "resources/Pictures.h"
#include "startup/WindowLinks.h"
#include "word_list/WordListWindow.h"

#include <QProcessEnvironment>

#include <memory>

namespace dorvanik {

int runProgram(int argc, char** argv)
{
    using platform::Application;

    platform::prepareBrowserEngine();
    const auto instanceLock = platform::InstanceLock::tryAcquire(QStringLiteral("dorvanik-instance.lock"));
    if (!instanceLock) {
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

    QStringList warnings;
    const ServiceSettings settings = serviceSettings(QProcessEnvironment::systemEnvironment(), &warnings);
    for (const QString& warning : warnings) {
        qWarning("%s", qPrintable(warning));
    }

    auto mainWindow = std::make_unique<MainWindow>(settings);
    application.setMainWindow(mainWindow.get());
    auto popupWindow = std::make_unique<PopupWindow>(settings);
    auto wordListWindow = std::make_unique<WordListWindow>();
    // Made after the windows it serves, gone before them.
    ClipboardTranslation clipboardTranslation(settings, *popupWindow);
    linkWordList(*mainWindow, *wordListWindow);
    linkClipboardTranslation(*mainWindow, clipboardTranslation);

    mainWindow->centreOnScreen();
    mainWindow->show();
    application.run();
    return 0;
}

} // namespace dorvanik
