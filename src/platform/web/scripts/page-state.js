// The document's state for the view, in one object of the application's script world
// (window.dorvanik), which the pages of the service cannot reach; and its web channel to the view's
// bridge. Runs as the document is made, after the channel's own library, and may run again on the
// same document: what is set up stays. The window (and so this object) outlives a document written
// anew, which drops only its listeners.
(function () {
    var state = window.dorvanik = window.dorvanik || {};
    if (!state.tell) {
        // The view's settings that live in the document, by name: each puts itself into the
        // document, and is run again when the document is written anew.
        state.settings = {};
        state.applySettings = function () {
            Object.keys(state.settings).forEach(function (name) { state.settings[name](); });
        };
        // What the document tells the view: a call of the bridge's method with its arguments,
        // held until the channel is open.
        state.bridge = null;
        state.waiting = [];
        state.tell = function (method) {
            var args = Array.prototype.slice.call(arguments, 1);
            if (state.bridge)
                state.bridge[method].apply(state.bridge, args);
            else
                state.waiting.push([method, args]);
        };
    }
    if (state.channelOpening || typeof qt === 'undefined' || !qt.webChannelTransport ||
        typeof QWebChannel === 'undefined')
        return;
    state.channelOpening = true;
    new QWebChannel(qt.webChannelTransport, function (channel) {
        state.bridge = channel.objects.view;
        state.waiting.splice(0).forEach(function (call) {
            state.bridge[call[0]].apply(state.bridge, call[1]);
        });
    });
})();
