// Empties a text selection ("Range"); a caret or no selection stays as it is.
(function () {
    var s = window.getSelection();
    if (s && s.type === 'Range')
        s.removeAllRanges();
})()
