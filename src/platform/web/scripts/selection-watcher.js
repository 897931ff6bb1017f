// The document tells the view of selection changes (the engine reports them only for a focused
// page). May run more than once on a document, and again after the document was written anew
// (which drops its listeners): the one listener is added once.
(function () {
    var state = window.dorvanik;
    if (!state || !state.tell)
        return;
    if (!state.selectionWatcher)
        state.selectionWatcher = function () { state.tell('selectionChanged'); };
    state.settings.selectionWatcher = function () {
        document.addEventListener('selectionchange', state.selectionWatcher);
    };
    state.settings.selectionWatcher();
})();
