// Stops a page being shown in place (show-in-place.js): the view navigates elsewhere.
(function () {
    var under = window.dorvanikInPlace;
    window.dorvanikInPlace = null;
    if (under)
        under.controller.abort();
})()
