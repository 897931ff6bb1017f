/*
 * Writes pages into a document that is already loaded, one at a time, and keeps one empty page
 * ready for a view to swap in. write() starts a script under a fresh token, and takeReport()
 * matches the script's answer to that token and turns it into one signal. A page shown raises the
 * count that documentLoaded() and documentMade() reset. The spare page runs from prepare() to
 * takePreparedPage() or dropPreparedPage().
 */
#include "platform/web/DocumentWriter.h"

#include "platform/web/BrowserScripts.h"

#include <QRandomGenerator>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEnginePage>
#include <QWebEngineScript>

#include <utility>

namespace dorvanik::platform {

DocumentWriter::~DocumentWriter()
{
    delete m_prepared;
}

void DocumentWriter::makeEmptyDocument(QWebEnginePage* page, const QUrl& address)
{
    page->setHtml(QStringLiteral("<!DOCTYPE html><html><head></head><body></body></html>"), address);
}

void DocumentWriter::write(QWebEnginePage* page, const QUrl& address)
{
    // Replacing the token is what retires an earlier write: its late report no longer matches in
    // takeReport().
    m_writing = Write{address, QString::number(QRandomGenerator::global()->generate64(), 36)};
    if (m_script.isEmpty()) {
        m_script = browserScript(QStringLiteral("write-page.js"));
    }
    // The same text each time, then a call with the values: the engine keeps no new script for
    // each page.
    page->runJavaScript(m_script, QWebEngineScript::ApplicationWorld);
    // Both values go into one arg() call because the encoded address may itself hold a marker:
    // with chained calls, the "%1" of a "%1F" in it would be replaced by the token.
    page->runJavaScript(QStringLiteral("window.dorvanik.writePage(%1, %2)")
                            .arg(jsString(address.toString(QUrl::FullyEncoded)), jsString(m_writing->token)),
                        QWebEngineScript::ApplicationWorld);
}

void DocumentWriter::stop(QWebEnginePage* page)
{
    // Cleared before the script runs, so a report already on its way finds no write and is
    // dropped.
    if (!std::exchange(m_writing, std::nullopt)) {
        return;
    }
    page->runJavaScript(browserScript(QStringLiteral("stop-writing.js")), QWebEngineScript::ApplicationWorld);
}

std::optional<QUrl> DocumentWriter::abandon()
{
    std::optional<QUrl> address;
    if (m_writing) {
        address = m_writing->address;
    }
    m_writing.reset();
    return address;
}

void DocumentWriter::takeReport(const QString& token, const QString& outcome)
{
    if (!m_writing || token != m_writing->token) {
        return;
    }
    // Emptied before any signal goes out, so a slot can call write() at once without its new entry
    // being wiped here.
    const QUrl address = std::exchange(m_writing, std::nullopt)->address;
    if (outcome == QLatin1String("shown")) {
        ++m_pagesWritten;
        Q_EMIT pageShown();
    } else if (outcome == QLatin1String("failed")) {
        Q_EMIT pageFailed();
    } else {
        // Any other outcome lands here, not just "navigate".
        Q_EMIT navigationNeeded(address);
    }
}

void DocumentWriter::documentLoaded()
{
    m_pagesWritten = 0;
    m_madeHere = false;
}

void DocumentWriter::documentMade(QWebEnginePage* pageToTell)
{
    m_pagesWritten = 0;
    m_madeHere = true;
    if (pageToTell) {
        pageToTell->runJavaScript(browserScript(QStringLiteral("prepared-document.js")),
                                  QWebEngineScript::ApplicationWorld);
    }
}

void DocumentWriter::prepare(QWebEnginePage* page)
{
    m_prepared = page;
    m_preparedReady = false;
    connect(page, &QWebEnginePage::loadingChanged, this, [this, page](const QWebEngineLoadingInfo& info) {
        if (page != m_prepared) {
            return;
        }
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
            page->runJavaScript(browserScript(QStringLiteral("prepared-document.js")),
                                QWebEngineScript::ApplicationWorld);
            m_preparedReady = true;
            Q_EMIT preparedPageReady();
        } else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
            // Nothing prepared: the first page of the origin is navigated to, as it would be anyway.
            QTimer::singleShot(0, this, &DocumentWriter::dropPreparedPage);
        }
    });
    // Gone with the renderer: prepared again once an own page is drawn.
    connect(page, &QWebEnginePage::renderProcessTerminated, this, [this, page] {
        if (page == m_prepared) {
            QTimer::singleShot(0, this, &DocumentWriter::dropPreparedPage);
        }
    });
    // Comes last, so the handlers above are in place when loading starts; m_preparedFor must be
    // set by then.
    makeEmptyDocument(page, m_preparedFor);
}

QWebEnginePage* DocumentWriter::takePreparedPage()
{
    QWebEnginePage* page = m_prepared;
    if (page) {
        // Once handed over, the page's later loads must not reach the handlers of prepare().
        page->disconnect(this);
    }
    m_prepared = nullptr;
    m_preparedReady = false;
    return page;
}

void DocumentWriter::dropPreparedPage()
{
    m_preparedReady = false;
    // m_preparedFor stays set, so wantsPreparedPage() holds again and another page can be
    // prepared.
    if (QWebEnginePage* page = takePreparedPage()) {
        // Not deleted here: this may be called from inside the page's own signal.
        page->deleteLater();
    }
}

} // namespace dorvanik::platform
