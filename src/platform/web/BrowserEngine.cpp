#include "platform/web/BrowserEngine.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QQuickWindow>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>

#include <optional>
#include <utility>
#include <vector>

namespace dorvanik::platform {

namespace {

// Environment values set for the engine's start only, with what the user had before.
std::vector<std::pair<const char*, std::optional<QByteArray>>>& savedEnvironment()
{
    static std::vector<std::pair<const char*, std::optional<QByteArray>>> saved;
    return saved;
}

void setForEngineStart(const char* name, const QByteArray& value)
{
    std::optional<QByteArray> before;
    if (qEnvironmentVariableIsSet(name)) {
        before = qgetenv(name);
    }
    savedEnvironment().emplace_back(name, before);
    qputenv(name, value);
}

void restoreUserEnvironment()
{
    // Last set, first restored: a value set twice goes back to what the user had.
    auto& saved = savedEnvironment();
    for (auto it = saved.rbegin(); it != saved.rend(); ++it) {
        if (it->second) {
            qputenv(it->first, *it->second);
        } else {
            qunsetenv(it->first);
        }
    }
    saved.clear();
}

bool& engineStarted()
{
    static bool started = false;
    return started;
}

QByteArray& ownPageStyle()
{
    static QByteArray style;
    return style;
}

} // namespace

void prepareBrowserEngine()
{
    const QByteArray given = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    QByteArray flags = given;
    // One renderer for all views: the views are small dictionary pages.
    if (!flags.contains("--renderer-process-limit")) {
        flags += " --renderer-process-limit=1";
    }
    // The engine's spare process for helpers without a sandbox (about 50 MB resident) idles for
    // nothing: its GPU work and network run in this process. Such a helper, if ever, is started
    // directly.
    if (!flags.contains("--no-unsandboxed-zygote")) {
        flags += " --no-unsandboxed-zygote";
    }
    // With one renderer for all views, keeping sites apart by process gives nothing. It would make
    // the engine build a new page host whenever a view leaves one of the program's own pages for the
    // dictionary service, even from inside the page (about 40 ms on the first search).
    if (!flags.contains("--disable-site-isolation-trials")) {
        flags += " --disable-site-isolation-trials";
    }
    if (flags != given) {
        setForEngineStart("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
    }
    // A dictionary page needs no GPU; no GL integration together with the software scene graph
    // keeps GL out of this process (either alone breaks loading).
    if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION")) {
        setForEngineStart("QT_XCB_GL_INTEGRATION", "none");
    }
    QQuickWindow::setSceneGraphBackend(QStringLiteral("software"));
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);

    QWebEngineUrlScheme own(OwnPages::scheme());
    own.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    own.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(own);
}

void preferDarkPages(bool dark)
{
    // Blink's preferred colour scheme: 0 dark, 1 light. A choice of the user's own in the engine's
    // flags stays.
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (engineStarted() || flags.contains("preferredColorScheme")) {
        return;
    }
    const QByteArray setting = dark ? "preferredColorScheme=0" : "preferredColorScheme=1";
    const qsizetype given = flags.indexOf("--blink-settings=");
    if (given >= 0) {
        // The engine reads one list of blink settings: ours joins the user's.
        const qsizetype end = flags.indexOf(' ', given);
        flags.insert(end < 0 ? flags.size() : end, "," + setting);
    } else {
        flags += " --blink-settings=" + setting;
    }
    setForEngineStart("QTWEBENGINE_CHROMIUM_FLAGS", flags.trimmed());
}

void setOwnPageStyle(const QString& css)
{
    ownPageStyle() = css.isEmpty() ? QByteArray() : "<style>" + css.toUtf8() + "</style>";
}

QByteArray OwnPages::scheme()
{
    return QByteArrayLiteral("dorvanik-page");
}

QUrl OwnPages::add(const QString& html)
{
    const QString path = QString::number(++m_next);
    m_pages.insert(path, html.toUtf8());
    QUrl address;
    address.setScheme(QString::fromLatin1(scheme()));
    address.setPath(path);
    return address;
}

void OwnPages::remove(const QUrl& address)
{
    m_pages.remove(address.path());
}

void OwnPages::requestStarted(QWebEngineUrlRequestJob* job)
{
    const auto page = m_pages.constFind(job->requestUrl().path());
    if (page == m_pages.constEnd() || job->requestMethod() != "GET") {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    auto* body = new QBuffer(job);
    body->setData(ownPageStyle() + *page);
    body->open(QIODevice::ReadOnly);
    job->reply(QByteArrayLiteral("text/html;charset=utf-8"), body);
}

namespace {

struct Engine
{
    QWebEngineProfile* profile;
    OwnPages* pages;
};

const Engine& engine()
{
    static const Engine started = [] {
        auto* profile = new QWebEngineProfile(QCoreApplication::instance());
        profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        // Left alone, the engine lets its memory cache grow to 2 % of the machine's memory (up to
        // 50 MB); a result page is a few KB, so a few MB keep the pages of a long session.
        profile->setHttpCacheMaximumSize(4 * 1024 * 1024);
        profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        auto* pages = new OwnPages(profile);
        profile->installUrlSchemeHandler(OwnPages::scheme(), pages);
        // The engine has read its settings.
        engineStarted() = true;
        restoreUserEnvironment();
        return Engine{profile, pages};
    }();
    return started;
}

} // namespace

QWebEngineProfile* sharedProfile()
{
    return engine().profile;
}

OwnPages* ownPages()
{
    return engine().pages;
}

} // namespace dorvanik::platform
