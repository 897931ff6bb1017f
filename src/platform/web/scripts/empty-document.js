// Empties a document loaded to ready a view: its origin stays and nothing of its page shows. The
// first page written into it then takes its place in the history rather than adding a step back
// to the empty document.
document.open();
document.close();
window.dorvanikEmptied = true;
