// Marks the empty document a view prepares for the pages of an origin (made by the view, of that
// origin, with no security policy of its own): the first page written into it takes its place in
// the history rather than adding a step back to it, and brings its own policy in with it.
(function () {
    var state = window.dorvanik = window.dorvanik || {};
    state.emptied = true;
    state.noPolicy = true;
})();
