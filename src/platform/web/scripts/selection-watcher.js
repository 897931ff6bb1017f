// The document reports selection changes through the console (the engine reports them only for a
// focused page), with the text the view listens for in place of the placeholder below. Runs once
// per document.
(function () {
    if (document.dorvanikWatching)
        return;
    document.dorvanikWatching = true;
    document.addEventListener('selectionchange', function () { console.debug(NOTICE); });
})();
