#include "platform/Application.h"

#include "platform/Dialogs.h"
#include "platform/UserError.h"

#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <exception>

namespace dorvanik::platform {

void prepareBrowserEngine()
{
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    // One renderer for all views: the views are small dictionary pages.
    if (!flags.contains("--renderer-process-limit")) {
        flags += " --renderer-process-limit=1";
    }
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    // A dictionary page needs no GPU; these two together keep GL out of this process.
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
        qputenv("QT_XCB_GL_INTEGRATION", "none");
    }
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND")) {
        qputenv("QT_QUICK_BACKEND", "software");
    }
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setQuitOnLastWindowClosed(false);
}

TApplication::~TApplication() = default;

TApplication* TApplication::instance()
{
    return qobject_cast<TApplication*>(QCoreApplication::instance());
}

int TApplication::Run()
{
    return exec();
}

void TApplication::Terminate()
{
    quit();
}

void TApplication::Minimize()
{
    if (QWidget* window = activeWindow()) {
        window->showMinimized();
    }
}

bool TApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportEscapedError(std::current_exception());
        return true;
    }
}

void reportEscapedError(std::exception_ptr error)
{
    QString text;
    try {
        std::rethrow_exception(error);
    } catch (const UserError& e) {
        text = e.message();
    } catch (const std::exception& e) {
        text = QString::fromLocal8Bit(e.what());
    } catch (...) {
        text = QStringLiteral("An unexpected error occurred");
    }
    ShowErrorReport(text);
}

void runEngineHandler(const std::function<void()>& handler)
{
    try {
        handler();
    } catch (...) {
        QTimer::singleShot(0, QCoreApplication::instance(),
                           [error = std::current_exception()] { reportEscapedError(error); });
    }
}

} // namespace dorvanik::platform
