// Stops a page being written into the document (write-page.js): the view navigates elsewhere.
(function () {
    var state = window.dorvanik;
    var under = state ? state.writing : null;
    if (state)
        state.writing = null;
    if (under)
        under.controller.abort();
})()
