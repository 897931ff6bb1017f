#pragma once

#include "platform/web/DocumentState.h"

namespace dorvanik::platform {

// How a view gets to an address it is sent to.
enum class NavigationRoute
{
    // The engine loads the address as a new document.
    Load,
    // The program's own page shown leaves for the address as a link on it would: the engine keeps
    // the page's renderer host, where a load from outside the page has it build a new one first.
    LeaveOwnPage,
    // The page's text is fetched by the document shown and written into it (document.write).
    WriteIntoDocument,
    // The page is written into the prepared page waiting behind the program's own page, which
    // then takes the own page's place.
    WriteIntoPreparedPage,
};

// A document written anew keeps part of the memory of each page written into it until the document
// goes (about 130 KB a page): after this many pages, the next one is loaded as a new document, and
// the engine lets the old one go whole.
constexpr int kPagesWrittenPerDocument = 20;

// What the choice of route depends on, read from the view and its engine page at the moment of the
// navigation.
struct NavigationFacts
{
    bool writesPages = false; // the view's settings let it write pages of its origin
    bool shown = false;       // the view has an engine view (not a page that is never seen)
    bool targetOnWeb = false; // the address is http or https
    DocumentState document = DocumentState::None;
    bool atOwnPage = false;    // the engine page's address is the program's own page
    bool sameOrigin = false;   // the address and the engine page's are of one web origin
    bool engineBusy = false;   // the engine page is loading, or discarded
    bool pictureShown = false; // a discarded page's snapshot covers the view, or its view is hidden
    int pagesWritten = 0;      // pages written into the current document so far
    bool preparedPageReady = false;
    bool sameOriginAsPrepared = false; // the address and the prepared page's are of one web origin
};

// Whether the page can be written into the document shown: a live document that has loaded, seen
// in its window, of the same origin, with room for another page.
constexpr bool canWriteIntoDocument(const NavigationFacts& f)
{
    return f.writesPages && f.shown && isComplete(f.document) && !f.pictureShown && !f.engineBusy &&
           f.pagesWritten < kPagesWrittenPerDocument && !f.atOwnPage && f.sameOrigin;
}

constexpr NavigationRoute chooseRoute(const NavigationFacts& f)
{
    const bool writable = canWriteIntoDocument(f);
    if (f.preparedPageReady && f.shown && !f.pictureShown && f.sameOriginAsPrepared && !writable) {
        return NavigationRoute::WriteIntoPreparedPage;
    }
    if (f.document == DocumentState::OwnPage && f.targetOnWeb) {
        return NavigationRoute::LeaveOwnPage;
    }
    return writable ? NavigationRoute::WriteIntoDocument : NavigationRoute::Load;
}

} // namespace dorvanik::platform
