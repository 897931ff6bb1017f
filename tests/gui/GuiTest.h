#pragma once

#include "lookup/Settings.h"
#include "platform/Application.h"
#include "platform/Dialogs.h"

#include <QList>
#include <QTemporaryDir>
#include <QTest>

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

inline dorvanik::ServiceSettings settingsFor(const QString& base)
{
    return dorvanik::ServiceSettings{base, base, QStringLiteral("4286")};
}

// The base of an address where nothing listens.
QString unreachableBase();

} // namespace guitest

#define DORVANIK_GUI_TEST_MAIN(TestObject)                                                                   \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        QTemporaryDir home;                                                                                  \
        qputenv("XDG_DATA_HOME", QFile::encodeName(home.path() + QStringLiteral("/data")));                  \
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));                                          \
        dorvanik::platform::prepareBrowserEngine();                                                          \
        dorvanik::platform::TApplication app(argc, argv);                                                    \
        app.setTitle(QStringLiteral("Dorvanik Dictionaries 2016"));                                          \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                             \
        TestObject tc;                                                                                       \
        QTEST_SET_MAIN_SOURCE_PATH                                                                           \
        return QTest::qExec(&tc, argc, argv);                                                                \
    }
