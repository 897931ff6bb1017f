#pragma once
// The program as it starts, inside a bench's own process: the browser engine prepared, the
// application, the settings from the environment and the main window shown; with the popup, also
// the popup window and the clipboard translation, linked and ticked as the user ticks them.
#include "clipboard_translation/ClipboardTranslation.h"
#include "core/Settings.h"
#include "main_window/MainWindow.h"
#include "platform/Application.h"
#include "platform/web/BrowserEngine.h"
#include "popup_window/PopupWindow.h"
#include "startup/WindowLinks.h"

#include <QCheckBox>
#include <QProcessEnvironment>

#include <memory>

namespace bench {

// The engine's settings must be made before the application object exists.
struct EnginePrepared
{
    EnginePrepared() { dorvanik::platform::prepareBrowserEngine(); }
};

class ClientHarness : private EnginePrepared
{
public:
    enum class Popup
    {
        Without,
        With
    };

    ClientHarness(int& argc, char** argv, Popup withPopup)
        : application(argc, argv), settings(titledSettings(application)), mainWindow(settings)
    {
        if (withPopup == Popup::With) {
            popup = std::make_unique<PopupWindow>(settings);
            translation = std::make_unique<dorvanik::ClipboardTranslation>(settings, *popup);
            dorvanik::linkClipboardTranslation(mainWindow, *translation);
            mainWindow.controls().translateCopiedWordCheck->setChecked(true);
        }
        // As the program starts: the main window up with its pages, the popup not yet made.
        mainWindow.show();
    }

    dorvanik::platform::Application application;
    const dorvanik::ServiceSettings settings;
    MainWindow mainWindow;
    std::unique_ptr<PopupWindow> popup;
    std::unique_ptr<dorvanik::ClipboardTranslation> translation;

private:
    // The program's title is set before any window is made.
    static dorvanik::ServiceSettings titledSettings(dorvanik::platform::Application& application)
    {
        application.setTitle(QStringLiteral("Dorvanik Dictionaries 2016"));
        return dorvanik::serviceSettings(QProcessEnvironment::systemEnvironment(), nullptr);
    }
};

} // namespace bench
