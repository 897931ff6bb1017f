// A plain click on a link to another page of the document's own origin goes to the view, which
// judges its address and shows the page in place where it can; every other click is left to the
// engine, as is a click that the page's own script has handled. The view replaces NOTICE. May run
// more than once on a document, and again after the document was written anew (which drops its
// listeners): the one listener is added once.
(function () {
    if (!window.dorvanikLinkWatcher) {
        window.dorvanikLinkWatcher = function (event) {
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
            console.debug(NOTICE + to.href);
        };
    }
    document.addEventListener('click', window.dorvanikLinkWatcher);
})();
