// The document reports selection changes through the console (the engine reports them only for a
// focused page), with the text the view listens for in place of the placeholder below. May run
// more than once on a document, and again after the document was written anew (which drops its
// listeners): the one listener is added once.
(function () {
    if (!window.dorvanikSelectionWatcher)
        window.dorvanikSelectionWatcher = function () { console.debug(NOTICE); };
    document.addEventListener('selectionchange', window.dorvanikSelectionWatcher);
})();
