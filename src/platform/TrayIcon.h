#pragma once

#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

class QIcon;
class QMenu;
class QWidget;

namespace dorvanik::platform {

// The program's icon in the notification area, shown from its creation to its end.
//
// It watches one window: whenever that window is minimised (its minimise button, the window
// manager, a click on its taskbar entry, the program itself), the window goes to the notification
// area instead: minimizingToTray runs, then the window is hidden, which also removes its taskbar
// entry. With no notification area on the desktop a minimised window stays an ordinary minimised
// window, so that it can always be reached. When the notification area comes back (its host
// restarted), the icon is added again.
class TrayIcon : public QObject
{
    Q_OBJECT

public:
    // `menu` opens at the pointer on the right button; the left button never opens it.
    TrayIcon(const QIcon& icon, QMenu* menu, QWidget* watchedWindow);
    ~TrayIcon() override;

    // Whether the desktop has a notification area to hold the icon.
    static bool hostPresent();

    // A balloon tip at the icon with the information icon; it replaces one still showing.
    void showBalloon(const QString& title, const QString& text, int seconds);

    // Takes the icon out of the notification area.
    void remove();

    bool isShown() const { return m_icon.isVisible(); }
    QSystemTrayIcon& systemTrayIcon() { return m_icon; }

Q_SIGNALS:
    void clicked();          // the left button on the icon
    void minimizingToTray(); // the watched window is about to be hidden there
    void hostLost();         // the notification area went away

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sendToTray();
    void noticeHostChange();

    QSystemTrayIcon m_icon;
    QPointer<QWidget> m_window;
    bool m_hostWasPresent = false;
    bool m_awaitingWindowManager = false;
};

} // namespace dorvanik::platform
