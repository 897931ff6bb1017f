/*
 * Decides from the environment whether a test has a Wayland desktop, then inspects and drives that
 * desktop through child processes. Window queries run swaymsg, parse its JSON tree and flatten it;
 * failures come back as empty results. Programs from start() live as long as the session, while
 * the other calls block until their process ends or 10 seconds pass.
 */
#include "WaylandSession.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>

namespace {

void collect(const QJsonObject& node, QList<QJsonObject>& windows)
{
    // Outputs, workspaces and plain containers carry no pid; only nodes that belong to a program
    // are kept.
    if (node.contains(QStringLiteral("pid"))) {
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
    : m_compositor(qEnvironmentVariable("DORVANIK_COMPOSITOR", QStringLiteral("sway")))
{
    // This variable wins over the others, and its value becomes the reason given by whyNot().
    if (qEnvironmentVariableIsSet("DORVANIK_NO_WAYLAND")) {
        m_whyNot = qEnvironmentVariable("DORVANIK_NO_WAYLAND");
    } else if (!qEnvironmentVariableIsSet("WAYLAND_DISPLAY") ||
               (m_compositor == QLatin1String("sway") && !qEnvironmentVariableIsSet("SWAYSOCK"))) {
        m_whyNot = QStringLiteral("not started through tests/gui/wayland-run");
    }
}

WaylandSession::~WaylandSession()
{
    // A QProcess should not be destroyed while its program runs, so each is killed and waited for
    // first.
    for (auto& program : m_programs) {
        program->kill();
        program->waitForFinished();
    }
}

QByteArray WaylandSession::swaymsg(const QStringList& arguments) const
{
    if (!qEnvironmentVariableIsSet("SWAYSOCK")) {
        return {};
    }
    QProcess message;
    message.start(QStringLiteral("swaymsg"), arguments);
    // The wait also fails when swaymsg cannot be started. The empty reply then parses to an empty
    // object, so windows() finds none.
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
    process->start(program, arguments);
    // The vector holds pointers, so the QProcess handed out stays valid when later starts make it
    // grow.
    m_programs.push_back(std::move(process));
    return m_programs.back().get();
}

QByteArray WaylandSession::run(const QString& program, const QStringList& arguments) const
{
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10000);
    return process.readAllStandardOutput();
}

std::optional<QByteArray> WaylandSession::paste() const
{
    QProcess process;
    process.start(copierPath(), {QStringLiteral("paste")});
    // The exit code tells an empty text from no text, which the output alone could not.
    if (!process.waitForFinished(10000) || process.exitCode() != 0) {
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

QString WaylandSession::copierPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/wayland_copier");
}
