// The document's text and the inner text of the elements with the ids given, null where an
// element is missing, in one answer. A function of the ids, which the view calls with them.
(function (ids) {
    var root = document.documentElement;
    var r = {text: root ? root.innerText : '', elements: {}};
    ids.forEach(function (id) {
        var e = document.getElementById(id);
        r.elements[id] = e ? e.innerText : null;
    });
    return r;
})
