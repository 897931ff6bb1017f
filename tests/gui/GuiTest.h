#pragma once

#include "core/Settings.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"
#include "platform/web/BrowserEngine.h"

#include <QList>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace dorvanik::platform {
class BrowserView;
}

// Every GUI test runs in its own temporary XDG_DATA_HOME and XDG_RUNTIME_DIR, with the program's
// application object, and answers message boxes through the seam.
namespace guitest {

struct MessageLog
{
    QList<dorvanik::platform::ShownMessage> shown;
    bool answer = true;

    void install()
    {
        dorvanik::platform::setMessageHook([this](const dorvanik::platform::ShownMessage& m) {
            shown.append(m);
            return answer;
        });
    }
    QStringList texts() const
    {
        QStringList list;
        for (const auto& m : shown) {
            list.append(m.text);
        }
        return list;
    }
};

// Private XDG_DATA_HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR folders for one test function; the previous ones
// are forgotten when a new one is made.
class PrivateHome
{
public:
    PrivateHome();

private:
    QTemporaryDir m_dir;
};

// The dictionary service and the product site are told apart: the tests fail when one is used in
// place of the other.
inline dorvanik::ServiceSettings settingsFor(const QString& serviceBase, const QString& siteBase)
{
    return dorvanik::ServiceSettings{serviceBase, siteBase, QStringLiteral("4286")};
}

// Runs the event loop until `done` holds or the time is up; returns whether it holds. Unlike
// QTest::qWaitFor it never sleeps between looks.
bool waitUntil(const std::function<bool()>& done, int timeoutMs);

// The base of an address where nothing listens.
QString unreachableBase();

// The text of the view's document, or an empty text when the engine does not answer.
QString pageText(dorvanik::platform::BrowserView* view);

// Runs a script in the view's page and returns its value, or an invalid value when the engine
// does not answer.
QVariant evaluate(dorvanik::platform::BrowserView* view, const QString& script);

// Navigates the view and waits for the document to complete.
bool loadAndWait(dorvanik::platform::BrowserView* view, const QString& address);

} // namespace guitest

#define DORVANIK_GUI_TEST_MAIN(TestObject)                                                                   \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        dorvanik::platform::prepareBrowserEngine();                                                          \
        dorvanik::platform::Application app(argc, argv);                                                     \
        app.setTitle(QStringLiteral("Dorvanik Dictionaries 2016"));                                          \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
