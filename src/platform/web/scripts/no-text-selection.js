// Text selection off in every element of the document; runs once per document, and again when the
// document is written anew.
(function () {
    var apply = function () {
        if (document.getElementById('dorvanik-no-select'))
            return;
        var s = document.createElement('style');
        s.id = 'dorvanik-no-select';
        s.textContent = '*{-webkit-user-select:none !important;user-select:none !important}';
        (document.head || document.documentElement).appendChild(s);
    };
    if (window.dorvanik && window.dorvanik.settings)
        window.dorvanik.settings.noTextSelection = apply;
    apply();
})();
