#pragma once

#include <QApplication>
#include <QPointer>

namespace dorvanik::platform {

// The application object. A handler that can fail returns its error, which reaches the user
// through the general error report (Dialogs.h); no error unwinds through the event loop.
class Application : public QApplication
{
    Q_OBJECT

public:
    Application(int& argc, char** argv);
    ~Application() override;

    static Application* instance();

    // The caption of every message box of a running instance.
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    int run();
    // Ends the event loop at once, asking no window whether it may close; run() then returns.
    void terminate();
    // Minimises the main window; nothing happens when it is hidden or minimised already.
    void minimize();
    // The program's main window, the one minimize() acts on.
    void setMainWindow(QWidget* window) { m_mainWindow = window; }

    // The top-level window of this program that was active just before the one that is being
    // activated now, or null when the activation comes from another program.
    QWidget* activatedFrom() const { return m_activatedFrom; }

    bool notify(QObject* receiver, QEvent* event) override;

    // The desktop session is ending (logout, shutdown): the program ends without asking, so that
    // it never holds the session up. Close requests at other times leave it running.
    void endSession();

protected:
    bool event(QEvent* event) override;

private:
    void noteActivation(QObject* receiver, QEvent* event);

    QString m_title;
    QPointer<QWidget> m_lastActive;
    QPointer<QWidget> m_activatedFrom;
    QPointer<QWidget> m_mainWindow;
};

} // namespace dorvanik::platform
