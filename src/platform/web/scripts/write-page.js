// Writes a page of the origin the document came from into the document (document.write), without
// a new navigation: the page is asked for, and when its answer is one the engine would show as it
// is (an HTML page in UTF-8, status 200, no redirect, nothing that changes how a document is
// handled), its text is written into this document as it arrives, and the address becomes the
// page's own in the history. Otherwise it tells the view to navigate there as usual. A later call,
// or the view's own navigation, supersedes one under way. Tells the view, through the bridge, the
// call's token and "navigate", "failed" or "shown". Its state lives in the document's state object
// (page-state.js), which outlives the document written anew.
// The function is defined once per document (its source never changes, so the engine compiles it
// once); each page is a short call of it with its address and token.
window.dorvanik.writePage = window.dorvanik.writePage || function (address, token) {
    var state = window.dorvanik;
    var report = function (outcome) { state.tell('pageWritten', token, outcome); };
    var previous = state.writing;
    if (previous)
        previous.controller.abort();
    var me = {controller: new AbortController()};
    state.writing = me;
    var current = function () { return state.writing === me; };

    // Writing a document anew drops every listener of the document and window: put back the view's
    // settings, and the step back or forward through the history that loads its page again.
    var settle = function () {
        state.applySettings();
        if (!state.historyStep)
            state.historyStep = function () { location.reload(); };
        window.addEventListener('popstate', state.historyStep);
    };

    // A document keeps the security policy it was loaded with: a page whose policy is not the one
    // the document was last written with is navigated to (the pages of one service share theirs).
    var policy = response => response.headers.get('Content-Security-Policy');
    // A document prepared without a policy of its own (noPolicy) takes the first page's
    // policy from an element written before the page, which carries one policy but no sandbox.
    var deliverable = function (response) {
        var given = policy(response);
        return !state.noPolicy || given === null ||
            (given.indexOf(',') < 0 && !/(^|;)\s*sandbox(\s|;|$)/i.test(given));
    };
    var policyElement = function (given) {
        var escaped = given.replace(/&/g, '&amp;').replace(/"/g, '&quot;').replace(/</g, '&lt;');
        return '<meta http-equiv="Content-Security-Policy" content="' + escaped + '">';
    };
    var showable = function (response) {
        var type = (response.headers.get('Content-Type') || '').toLowerCase().replace(/[\s"]/g, '');
        return response.type === 'basic' && response.status === 200 && response.body &&
            type === 'text/html;charset=utf-8' && !response.headers.has('Content-Disposition') &&
            !response.headers.has('Refresh') && !response.headers.has('Link') &&
            (state.policy === undefined || state.policy === policy(response)) &&
            deliverable(response);
    };

    // The resource entries of this document's earlier answers would fill the engine's buffer.
    performance.clearResourceTimings();
    var opened = false;
    var responded = false;
    var policyBefore;
    fetch(address, {redirect: 'manual', credentials: 'same-origin', signal: me.controller.signal})
        .then(function (response) {
            if (!current())
                return;
            if (!showable(response)) {
                me.controller.abort();
                state.writing = null;
                report('navigate');
                return;
            }
            responded = true;
            policyBefore = state.policy;
            state.policy = policy(response);
            var reader = response.body.getReader();
            var decoder = new TextDecoder('utf-8');
            // The start of the page, held until the policy's element can go in after its doctype
            // (before it, the page would be drawn in quirks mode).
            var start = state.noPolicy && state.policy !== null ? '' : null;
            var write = function (text, last) {
                if (start !== null) {
                    start += text;
                    if (!last && start.indexOf('>') < 0 && start.length < 1024)
                        return;
                    var doctype = /^\uFEFF?\s*<!doctype[^>]*>/i.exec(start);
                    var at = doctype ? doctype[0].length : 0;
                    text = start.slice(0, at) + policyElement(state.policy) + start.slice(at);
                    start = null;
                }
                if (!opened) {
                    opened = true;
                    // The first page in a document emptied to ready the view takes its place.
                    history[state.emptied ? 'replaceState' : 'pushState'](null, '', address);
                    state.emptied = false;
                    state.noPolicy = false;
                    document.open();
                    window.scrollTo(0, 0);
                }
                document.write(text);
            };
            var finish = function () {
                if (!current())
                    return;
                settle();
                state.writing = null;
                report('shown');
            };
            // An answer cut off before its end is no page: one with nothing in it (its header cut
            // short reads as an empty answer), or shorter than it said it would be.
            var received = 0;
            var length = response.headers.get('Content-Length');
            var cutOff = function () {
                return received === 0 || (length !== null && received < Number(length));
            };
            var pump = function () {
                return reader.read().then(function (chunk) {
                    if (!current())
                        return reader.cancel();
                    if (chunk.done && cutOff())
                        throw new Error('cut off');
                    if (chunk.done) {
                        write(decoder.decode(), true);
                        document.close();
                        // For anyone timing the steps of a lookup.
                        performance.clearMarks('dorvanik-written');
                        performance.mark('dorvanik-written');
                        if (document.readyState === 'complete')
                            finish();
                        else
                            window.addEventListener('load', finish, {once: true});
                        return;
                    }
                    received += chunk.value.length;
                    write(decoder.decode(chunk.value, {stream: true}));
                    settle();
                    return pump();
                });
            };
            return pump();
        })
        .catch(function () {
            if (!current())
                return;
            state.writing = null;
            // Once the document has been opened, what arrived stays and the page has failed. An
            // answer that came whole but empty has failed too; one that did not come at all is
            // asked for again by a navigation, which tells why.
            if (opened)
                document.close();
            else if (responded)
                state.policy = policyBefore; // the document is still the one it was
            report(opened || responded ? 'failed' : 'navigate');
        });
};
