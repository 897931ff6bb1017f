#pragma once

#include <QApplication>

#include <functional>

namespace dorvanik::platform {

// Must run before the application object exists: process-wide settings of the browser engine
// (one shared renderer, no GL in the user-interface process).
void prepareBrowserEngine();

// The application object. Every event handler runs through its one dispatcher, which turns an
// escaped error into the general error report and lets the program go on.
class TApplication : public QApplication
{
    Q_OBJECT

public:
    TApplication(int& argc, char** argv);
    ~TApplication() override;

    static TApplication* instance();

    const QString& Title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }

    int Run();
    void Terminate();
    void Minimize();
    void NormalizeTopMosts() {}

    bool notify(QObject* receiver, QEvent* event) override;

private:
    QString m_title;
};

// Runs a handler that is called from inside the browser engine, where no modal box may open and
// no error may unwind: an escaped error is reported on the next turn of the event loop.
void runEngineHandler(const std::function<void()>& handler);

// Reports an escaped error through the general error report.
void reportEscapedError(std::exception_ptr error);

} // namespace dorvanik::platform
