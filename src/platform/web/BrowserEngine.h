#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

class QWebEngineProfile;

namespace dorvanik::platform {

// Must run before the application object exists: process-wide settings of the browser engine
// (one shared renderer, no GL in the user-interface process) and the scheme of the program's own
// pages. The settings reach the engine while it starts; programs started from here afterwards
// (the user's browser) see the user's environment unchanged.
void prepareBrowserEngine();

// Tells the engine, before it starts, which scheme pages that ask for one (their
// "prefers-color-scheme" media query) get: the dark one or the light one. The engine reads it
// once, at its start.
void preferDarkPages(bool dark);

// A style put in front of each of the program's own pages as the engine is given it.
void setOwnPageStyle(const QString& css);

// The program's own pages (the welcome page, the offline pages), served to the engine under
// addresses of a scheme of ours, each load under a fresh one.
class OwnPages : public QWebEngineUrlSchemeHandler
{
public:
    static QByteArray scheme();

    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;

    // Keeps `html` under a new address and returns it.
    QUrl add(const QString& html);
    // Forgets a page that no view shows any more.
    void remove(const QUrl& address);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    QHash<QString, QByteArray> m_pages;
    quint64 m_next = 0;
};

// One profile for every view, kept in memory: the views share one renderer and nothing of a lookup
// is written to disk. Its first use starts the engine.
QWebEngineProfile* sharedProfile();
OwnPages* ownPages();

} // namespace dorvanik::platform
