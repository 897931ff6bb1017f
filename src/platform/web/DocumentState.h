#pragma once

namespace dorvanik::platform {

// What the engine page of a view holds, as far as the view's own choices depend on it. One value in
// place of several flags, so that each change of the document is one assignment.
enum class DocumentState
{
    // No document, and none on its way.
    None,
    // An empty document of the service's origin loading unseen, to be written into later.
    Preparing,
    // That empty document made, with no page written into it yet.
    Prepared,
    // A page (or one of the program's own) on its way; or a page that failed, was discarded or went
    // down with the renderer.
    Loading,
    // One of the program's own pages, loaded and current.
    OwnPage,
    // A page of the web loaded, or written into the document, and nothing has replaced it since.
    Complete,
};

// Whether the view holds a document of its own choosing (or one of the program's own is on its way):
// an empty document made to be written into does not count.
constexpr bool holdsDocument(DocumentState state)
{
    return state != DocumentState::None && state != DocumentState::Preparing &&
           state != DocumentState::Prepared;
}

// Whether the current document has loaded (or was written) and nothing has replaced it since.
constexpr bool isComplete(DocumentState state)
{
    return state == DocumentState::Prepared || state == DocumentState::OwnPage ||
           state == DocumentState::Complete;
}

// What becomes of the state when the document goes without a new one in its place (a navigation
// started, a failure, the page discarded, the renderer gone): an empty document made to be written
// into leaves nothing behind.
constexpr DocumentState afterDocumentLost(DocumentState state)
{
    switch (state) {
    case DocumentState::None:
    case DocumentState::Prepared:
        return DocumentState::None;
    case DocumentState::Preparing:
        return DocumentState::Preparing;
    case DocumentState::Loading:
    case DocumentState::OwnPage:
    case DocumentState::Complete:
        return DocumentState::Loading;
    }
    return DocumentState::Loading;
}

} // namespace dorvanik::platform
