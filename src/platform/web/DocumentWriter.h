#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>

#include <optional>

namespace dorvanik::platform {

// Writes the pages of a document's own origin into the document (document.write) rather than
// having the engine navigate: no new document to set up and no frame kept from the screen, so the page is
// drawn sooner. It keeps what that takes: the writing script, the token of the page on its way,
// how many pages the document holds, and the prepared page (an empty document of the service's
// origin, unseen, that a view keeps behind one of the program's own pages). It tells by signals
// how each page ended; the view judges every address before.
class DocumentWriter : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    ~DocumentWriter() override;

    // Fetches the page at the address in the engine page's document and writes it in there; a
    // write under way gives way.
    void write(QWebEnginePage* page, const QUrl& address);
    // Whether a page is on its way, and where from.
    bool isWriting() const { return m_writing.has_value(); }
    QUrl writingAddress() const { return m_writing ? m_writing->address : QUrl(); }
    // Stops the page on its way, if any: the view navigates elsewhere.
    void stop(QWebEnginePage* page);
    // Forgets the page on its way, which went with the renderer, and gives its address.
    std::optional<QUrl> abandon();
    // What the document's script told of the page written (its token, then "shown", "failed" or
    // "navigate"); a report of a page given up or superseded is left alone.
    void takeReport(const QString& token, const QString& outcome);

    // The engine loaded a new document of its own: it holds no page written.
    void documentLoaded();
    // The document is one made here, empty, to be written into: the first page written takes its
    // place in the history, and brings its security policy with it. The page given is told so (a
    // prepared page was told as its document was made).
    void documentMade(QWebEnginePage* pageToTell = nullptr);
    int pagesWritten() const { return m_pagesWritten; }
    bool documentMadeHere() const { return m_madeHere; }

    // The address whose origin the prepared page is for (none: no prepared page is wanted).
    void setPreparedFor(const QUrl& address) { m_preparedFor = address; }
    bool wantsPreparedPage() const { return !m_preparedFor.isEmpty() && !m_prepared; }
    // Makes the empty document of that origin in the page given (owned by the view), unseen.
    void prepare(QWebEnginePage* page);
    QWebEnginePage* preparedPage() const { return m_prepared; }
    bool isPreparedPageReady() const { return m_preparedReady; }
    // Hands the prepared page over (to take the view's page's place), ready or not.
    QWebEnginePage* takePreparedPage();
    void dropPreparedPage();

    // Makes an empty document of the address's origin in the page: nothing is asked of the service,
    // and the security policy of the first page written into it goes in with that page.
    static void makeEmptyDocument(QWebEnginePage* page, const QUrl& address);

Q_SIGNALS:
    void pageShown();
    void pageFailed();
    // The answer was one the document cannot take as it is: the engine must navigate there (the
    // address already judged).
    void navigationNeeded(const QUrl& address);
    void preparedPageReady();

private:
    struct Write
    {
        QUrl address;
        QString token;
    };
    std::optional<Write> m_writing;
    QString m_script; // the writing script, read at its first use
    int m_pagesWritten = 0;
    bool m_madeHere = false;
    QUrl m_preparedFor;
    QPointer<QWebEnginePage> m_prepared;
    bool m_preparedReady = false;
};

} // namespace dorvanik::platform
