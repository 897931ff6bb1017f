// The document's text and the inner text of the elements whose ids replace IDS, null where an
// element is missing, in one answer.
(function (ids) {
    var root = document.documentElement;
    var r = {text: root ? root.innerText : '', elements: {}};
    ids.forEach(function (id) {
        var e = document.getElementById(id);
        r.elements[id] = e ? e.innerText : null;
    });
    return r;
})([IDS])
