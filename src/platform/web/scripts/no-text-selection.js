// Text selection off in every element of the document; runs once per document.
(function () {
    if (document.getElementById('dorvanik-no-select'))
        return;
    var s = document.createElement('style');
    s.id = 'dorvanik-no-select';
    s.textContent = '*{-webkit-user-select:none !important;user-select:none !important}';
    (document.head || document.documentElement).appendChild(s);
})();
