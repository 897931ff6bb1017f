// The main window's residence in the notification area: minimising it, closing it and File > Exit
// all hide it there with a balloon tip; a click on the icon brings it back; only the icon's menu
// ends the program.
#include "main_window/MainWindow.h"

#include "platform/Application.h"
#include "platform/TrayIcon.h"
#include "resources/Pictures.h"

#include <QAction>
#include <QMenu>

using dorvanik::platform::Application;
using dorvanik::platform::TrayIcon;

void MainWindow::bindTray()
{
    Controls& c = m_controls;
    c.trayExitAction = c.trayMenu->addAction(QStringLiteral("Exit"));
    m_tray = std::make_unique<TrayIcon>(dorvanik::resources::programIcon(), c.trayMenu, this);
    connect(m_tray.get(), &TrayIcon::clicked, this, &MainWindow::returnFromTray);
    connect(m_tray.get(), &TrayIcon::minimizingToTray, this, [this] {
        m_tray->showBalloon(QStringLiteral("Dorvanik Dictionaries"),
                            QStringLiteral("This app is still running.\r"
                                           "If you need it again, just click on this button."),
                            10);
    });
    // Without a notification area nothing could bring a hidden window back.
    connect(m_tray.get(), &TrayIcon::hostLost, this, [this] {
        if (!isVisible()) {
            returnFromTray();
        }
    });
    connect(c.exitAction, &QAction::triggered, this, &MainWindow::restInTray);
    connect(c.trayExitAction, &QAction::triggered, this, &MainWindow::endProgram);
}

void MainWindow::onCloseRequested(bool& canClose)
{
    canClose = false;
    restInTray();
}

void MainWindow::restInTray()
{
    Application* application = Application::instance();
    if (!application) {
        return;
    }
    // Minimising sends the window to the notification area. On a desktop without one, the
    // program ends as any other program would: a hidden window there could never be reached.
    if (TrayIcon::hostPresent()) {
        application->minimize();
    } else {
        endProgram();
    }
}

void MainWindow::returnFromTray()
{
    // Its activation runs the activation steps, as any return to the window does.
    showInFront();
}

void MainWindow::endProgram()
{
    m_tray->remove();
    // The windows go once the event loop has returned.
    if (Application* application = Application::instance()) {
        application->terminate();
    }
}
