// A plain click on a link to another page of the document's own origin goes to the view, which
// judges its address and writes the page into the document where it can; every other click is
// left to the engine, as is a click that the page's own script has handled. May run more than once
// on a document, and again after the document was written anew (which drops its listeners): the
// one listener is added once.
(function () {
    var state = window.dorvanik;
    if (!state || !state.tell)
        return;
    if (!state.linkWatcher) {
        state.linkWatcher = function (event) {
            if (event.defaultPrevented || event.button !== 0 || event.ctrlKey || event.shiftKey ||
                event.altKey || event.metaKey)
                return;
            var link = event.target instanceof Element ? event.target.closest('a[href]') : null;
            if (!link || (link.target && link.target !== '_self') || link.hasAttribute('download'))
                return;
            var to;
            try {
                to = new URL(link.getAttribute('href'), document.baseURI);
            } catch (e) {
                return;
            }
            if (to.origin !== location.origin || (to.protocol !== 'http:' && to.protocol !== 'https:'))
                return;
            // A move within the page stays the page's own.
            if (to.pathname === location.pathname && to.search === location.search && to.hash)
                return;
            event.preventDefault();
            state.tell('followLink', to.href);
        };
    }
    state.settings.linkWatcher = function () {
        document.addEventListener('click', state.linkWatcher);
    };
    state.settings.linkWatcher();
})();
