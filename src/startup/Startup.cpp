#include "startup/Startup.h"

#include "lookup/Settings.h"
#include "main_window/Unit3.h"
#include "platform/Application.h"
#include "platform/Desktop.h"
#include "platform/Dialogs.h"
#include "platform/InstanceLock.h"
#include "popup_window/Unit1.h"
#include "resources/Pictures.h"
#include "word_list/Unit2.h"

#include <QProcessEnvironment>

#include <memory>

namespace dorvanik {

int runProgram(int argc, char** argv)
{
    using platform::TApplication;

    platform::prepareBrowserEngine();
    const auto instanceLock =
        platform::InstanceLock::tryAcquire(QStringLiteral("My_Unique_Application_Mutex_Name"));
    if (!instanceLock) {
        // Refused: one box, no windows, no title.
        TApplication refused(argc, argv);
        platform::ShowMessage(
            QStringLiteral("Dorvanik is already Running. Please click on the icon near the date/clock."));
        refused.Terminate();
        return 0;
    }

    TApplication application(argc, argv);
    application.setTitle(QStringLiteral("Dorvanik Dictionaries 2016"));
    application.setWindowIcon(resources::programIcon());
    application.setDesktopFileName(QStringLiteral("dorvanik"));
    platform::registerProgramFonts();

    QStringList warnings;
    const ServiceSettings settings = serviceSettings(QProcessEnvironment::systemEnvironment(), &warnings);
    for (const QString& warning : warnings) {
        qWarning("%s", qPrintable(warning));
    }

    auto Form3 = std::make_unique<TForm3>(settings);
    auto Form1 = std::make_unique<TForm1>(settings);
    auto Form2 = std::make_unique<TForm2>();

    Form3->centreOnScreen();
    Form3->show();
    application.Run();
    return 0;
}

} // namespace dorvanik
