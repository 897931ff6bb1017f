#include "WaylandSession.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>

namespace {

// The compositor refuses to run as root: it then runs as this unprivileged user ("nobody").
constexpr uid_t kUnprivilegedId = 65534;

void collect(const QJsonObject& node, QList<QJsonObject>& windows)
{
    if (node.contains(QStringLiteral("pid")) &&
        node.value(QStringLiteral("type")).toString() != QLatin1String("workspace")) {
        windows.append(node);
    }
    for (const char* key : {"nodes", "floating_nodes"}) {
        for (const QJsonValue& child : node.value(QLatin1String(key)).toArray()) {
            collect(child.toObject(), windows);
        }
    }
}

} // namespace

WaylandSession::WaylandSession()
{
    const QString runtime = m_dir.path();
    const bool root = geteuid() == 0;
    if (root && chown(QFile::encodeName(runtime).constData(), kUnprivilegedId, kUnprivilegedId) != 0) {
        m_whyNot = QStringLiteral("cannot hand the runtime folder to an unprivileged user");
        return;
    }
    QFile config(runtime + QStringLiteral("/config"));
    if (!config.open(QIODevice::WriteOnly)) {
        m_whyNot = QStringLiteral("cannot write the compositor's configuration");
        return;
    }
    // One screen of 1920 by 1080, windows without decorations, Xwayland for X11 programs.
    config.write("output * resolution 1920x1080 position 0 0\n"
                 "xwayland enable\n"
                 "default_border none\n"
                 "focus_on_window_activation focus\n");
    config.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SWAYSOCK", "XAUTHORITY"}) {
        environment.remove(QLatin1String(name));
    }
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    environment.insert(QStringLiteral("HOME"), runtime);
    // No screen, no input devices, no GPU: the headless back end drawing with the CPU.
    environment.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    environment.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    environment.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    m_compositor.setProcessEnvironment(environment);
    m_compositor.setProcessChannelMode(QProcess::MergedChannels);
    QStringList arguments{QStringLiteral("sway"), QStringLiteral("-c"), config.fileName()};
    if (root) {
        arguments =
            QStringList{QStringLiteral("--reuid=%1").arg(kUnprivilegedId),
                        QStringLiteral("--regid=%1").arg(kUnprivilegedId), QStringLiteral("--clear-groups")} +
            arguments;
        m_compositor.start(QStringLiteral("setpriv"), arguments);
    } else {
        m_compositor.start(arguments.takeFirst(), arguments);
    }
    if (!m_compositor.waitForStarted()) {
        m_whyNot = QStringLiteral("sway cannot be started: ") + m_compositor.errorString();
        return;
    }

    // Ready once its control socket answers: by then it runs its loop and serves its Wayland socket.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000 && m_compositor.state() == QProcess::Running) {
        const QDir dir(runtime);
        const QStringList sockets = dir.entryList({QStringLiteral("wayland-*")}, QDir::System);
        const QStringList ipc = dir.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
        for (const QString& name : sockets) {
            if (!name.endsWith(QLatin1String(".lock"))) {
                m_socket = dir.filePath(name);
            }
        }
        if (!m_socket.isEmpty() && !ipc.isEmpty()) {
            m_ipcSocket = dir.filePath(ipc.first());
            if (!swaymsg({QStringLiteral("-t"), QStringLiteral("get_version")}).isEmpty()) {
                m_running = true;
                return;
            }
        }
        m_compositor.waitForReadyRead(20);
    }
    m_whyNot =
        QStringLiteral("sway did not start: ") + QString::fromLocal8Bit(m_compositor.readAll()).trimmed();
    m_compositor.kill();
    m_compositor.waitForFinished();
}

WaylandSession::~WaylandSession()
{
    for (auto& program : m_programs) {
        program->kill();
        program->waitForFinished();
    }
    m_programs.clear();
    if (m_compositor.state() != QProcess::NotRunning) {
        // Ended by its own id: sway ends Xwayland and its clients' connections with it.
        m_compositor.terminate();
        if (!m_compositor.waitForFinished(10000)) {
            m_compositor.kill();
            m_compositor.waitForFinished();
        }
    }
}

QProcessEnvironment WaylandSession::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("DISPLAY"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.path());
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), m_socket);
    environment.insert(QStringLiteral("SWAYSOCK"), m_ipcSocket);
    return environment;
}

void WaylandSession::useFromHere() const
{
    qputenv("WAYLAND_DISPLAY", QFile::encodeName(m_socket));
}

QByteArray WaylandSession::swaymsg(const QStringList& arguments) const
{
    QProcess message;
    message.setProcessEnvironment(environment());
    message.start(QStringLiteral("swaymsg"), QStringList{QStringLiteral("-s"), m_ipcSocket} + arguments);
    if (!message.waitForFinished(10000) || message.exitCode() != 0) {
        return {};
    }
    return message.readAllStandardOutput();
}

QList<QJsonObject> WaylandSession::windows() const
{
    QList<QJsonObject> found;
    collect(QJsonDocument::fromJson(swaymsg({QStringLiteral("-t"), QStringLiteral("get_tree")})).object(),
            found);
    return found;
}

QJsonObject WaylandSession::focusedWindow() const
{
    for (const QJsonObject& window : windows()) {
        if (window.value(QStringLiteral("focused")).toBool()) {
            return window;
        }
    }
    return {};
}

QProcess* WaylandSession::start(const QString& program, const QStringList& arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProcessEnvironment(environment());
    process->start(program, arguments);
    m_programs.push_back(std::move(process));
    return m_programs.back().get();
}
