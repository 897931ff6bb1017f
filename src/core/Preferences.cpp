#include "core/Preferences.h"

#include "core/ZoomLevels.h"
#include "platform/files/FileHelpers.h"

#include <QFile>
#include <QSettings>
#include <QVariant>

#include <fcntl.h>

namespace dorvanik {

namespace {

QString zoomKey(ResultsView view)
{
    return view == ResultsView::Main ? QStringLiteral("zoom/main") : QStringLiteral("zoom/popup");
}

Error writeError(const QString& path, const QString& reason)
{
    return Error{QStringLiteral("Cannot write file \"%1\". %2").arg(path, reason)};
}

Result<void> storeValue(const QString& key, const QVariant& value)
{
    const QString path = preferencesPath();
    const QByteArray encoded = QFile::encodeName(path);
    if (const int error = platform::files::makeFolder(platform::files::folderOf(encoded)); error != 0) {
        return writeError(path, qt_error_string(error));
    }
    // The file is made private before the first value goes in; the settings' own writer keeps the
    // mode of the file it replaces.
    const int fd = platform::files::openNoFollow(encoded, O_WRONLY | O_CREAT, 0600);
    if (fd < 0) {
        return writeError(path, qt_error_string(errno));
    }
    platform::files::FileDescriptor(fd).close();

    QSettings preferences(path, QSettings::IniFormat);
    preferences.setValue(key, value);
    preferences.sync();
    if (preferences.status() != QSettings::NoError) {
        return writeError(path, QStringLiteral("The file could not be written."));
    }
    return {};
}

} // namespace

QString preferencesPath()
{
    return platform::files::userFolder("XDG_CONFIG_HOME", u".config") + QStringLiteral("/dorvanik.conf");
}

int storedZoomLevel(ResultsView view)
{
    const QSettings preferences(preferencesPath(), QSettings::IniFormat);
    return parseZoomLevel(preferences.value(zoomKey(view)).toString());
}

bool popupLookupsJoinHistory()
{
    const QSettings preferences(preferencesPath(), QSettings::IniFormat);
    return preferences.value(QStringLiteral("history/popupLookups"), true).toBool();
}

Result<void> storeZoomLevel(ResultsView view, int level)
{
    return storeValue(zoomKey(view), level);
}

QString storedAnkiDeck()
{
    const QSettings preferences(preferencesPath(), QSettings::IniFormat);
    return preferences.value(QStringLiteral("anki/deck")).toString().trimmed();
}

Result<void> storeAnkiDeck(const QString& deck)
{
    return storeValue(QStringLiteral("anki/deck"), deck);
}

} // namespace dorvanik
