"""Text coverage: the share of the running words of real text whose search finds an entry.

Used by bench/vocabulary/run; other benches import it the same way:

    sys.path.insert(0, "bench/vocabulary"); import coverage
    words = coverage.english_words()            # {word: occurrences} of the English text, or None
    result = coverage.measure(lookup, words, "EnglishToPashto")
    print(coverage.report("English", result))

where lookup(word, lang) returns the service's page for that search. A word counts once for each
time it stands in the text, so the figure is the share of running words whose page is a hit.

The English text: the State of the Union addresses of 2010 and 2011, which Debian's
r-cran-wordcloud ships as its SOTU data set (data/SOTU.RData). Speeches a President gives in
office are works of the United States government and in the public domain (17 U.S.C. 105); the
package itself is LGPL-2.1. It is read from the installed package when there is one; otherwise the
package is fetched with `apt-get download` into a temporary folder and unpacked there
(`dpkg-deb -x`), which installs nothing (neither it nor R). DORVANIK_ENGLISH_TEXT names a plain
UTF-8 text file to measure instead.

The Pashto text: the word-frequency list of a Pashto news crawl in ROOT/../shared/data
(pashto-news-frequency.tsv: word, count), each word weighted by its count. It is data for
measuring, never copied into the repository; where it is absent the bench says so.
"""
import gzip
import bz2
import lzma
import os
import re
import struct
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

ENGLISH_PACKAGE = "r-cran-wordcloud"
ENGLISH_DATA = "usr/lib/R/site-library/wordcloud/data/SOTU.RData"
ENGLISH_NAME = "State of the Union addresses 2010 and 2011 (r-cran-wordcloud, public domain)"
PASHTO_LIST = os.path.join(ROOT, "..", "shared", "data", "pashto-news-frequency.tsv")
PASHTO_NAME = "Pashto news crawl word list (../shared/data, each word by its count)"


def _r_strings(raw):
    """The character strings of an R data file (RData, version 2 or 3, XDR), in file order."""
    for decompress in (gzip.decompress, bz2.decompress, lzma.decompress, lambda b: b):
        try:
            data = decompress(raw)
            break
        except (OSError, EOFError, ValueError, lzma.LZMAError):
            continue
    if not data.startswith((b"RDX2\n", b"RDX3\n")):
        raise ValueError("not an R data file")
    strings = []
    i = 0
    # A CHARSXP is its header (type 9 in the low byte) and a big-endian length, then its bytes.
    while i + 8 <= len(data):
        header, length = struct.unpack(">Ii", data[i:i + 8])
        if header & 0xFF == 9 and 0 < length <= len(data) - i - 8:
            text = data[i + 8:i + 8 + length]
            try:
                strings.append(text.decode("utf-8"))
                i += 8 + length
                continue
            except UnicodeDecodeError:
                pass
        i += 1
    return strings


def package_file(package, path):
    """(file, None) of path (relative to /) as Debian's package installs it, or (None, why not).

    Taken from the system when the package is installed; otherwise the package is fetched with
    apt-get download and unpacked into a temporary folder, which installs nothing."""
    installed = "/" + path
    if os.path.exists(installed):
        return installed, None
    folder = tempfile.mkdtemp(prefix="dorvanik-coverage-")
    fetched = subprocess.run(["apt-get", "download", package], cwd=folder, capture_output=True, text=True)
    debs = [f for f in os.listdir(folder) if f.endswith(".deb")]
    if fetched.returncode != 0 or not debs:
        return None, f"{package} could not be fetched: " + (
            fetched.stderr.strip().splitlines() or ["apt-get download failed"])[-1]
    subprocess.run(["dpkg-deb", "-x", os.path.join(folder, debs[0]), os.path.join(folder, "x")], check=True)
    unpacked = os.path.join(folder, "x", path)
    return (unpacked, None) if os.path.exists(unpacked) else (None, f"{package} has no /{path}")


def english_text():
    """(name, text) of the English text, or (None, why not)."""
    own = os.environ.get("DORVANIK_ENGLISH_TEXT")
    if own:
        with open(own, encoding="utf-8") as f:
            return own, f.read()
    path, error = package_file(ENGLISH_PACKAGE, ENGLISH_DATA)
    if path is None:
        return None, error
    with open(path, "rb") as f:
        speeches = [s for s in _r_strings(f.read()) if len(s) > 1000]
    if not speeches:
        return None, f"no speech found in {path}"
    return ENGLISH_NAME, "\n".join(speeches)


# A running word: letters, with an apostrophe inside (don't, it's); hyphens and everything else part
# words (two-thirds is two words). Digits are no words, nor letters stuck to them (21st, 1990s).
_WORD = re.compile(r"(?<![\w'\u2019])[^\W\d_]+(?:['\u2019][^\W\d_]+)*(?![\w])")


def running_words(text):
    """{word: occurrences} of a text, each word as written, its apostrophe too (it’s): as a user
    copies it (the service folds case itself)."""
    counts = {}
    for m in _WORD.finditer(text):
        w = m.group(0)
        counts[w] = counts.get(w, 0) + 1
    return counts


def english_words():
    """(name, {word: occurrences}) of the English text, or (None, why not)."""
    name, text = english_text()
    if name is None:
        return None, text
    return name, running_words(text)


def pashto_words(path=PASHTO_LIST):
    """(name, {word: count}) of the Pashto list, or (None, why not)."""
    if not os.path.exists(path):
        return None, f"{os.path.normpath(path)} is not here (the shared data folder beside the repository)"
    counts = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or "\t" not in line:
                continue
            word, count = line.rstrip("\n").split("\t")[:2]
            if word and count.isdigit():
                counts[word] = counts.get(word, 0) + int(count)
    return PASHTO_NAME, counts


class Result:
    def __init__(self, name, hits, total, types, type_hits, missed):
        self.name = name
        self.hits = hits            # running words whose page is a hit
        self.total = total          # running words
        self.types = types          # different words
        self.type_hits = type_hits  # different words found
        self.missed = missed        # the words not found, most frequent first: [(word, occurrences)]

    @property
    def share(self):
        return 100.0 * self.hits / max(self.total, 1)


def measure(lookup, words, lang, name=""):
    """Looks every word of words ({word: occurrences}) up in direction lang; a Result."""
    hits = total = type_hits = 0
    missed = []
    for word, n in words.items():
        total += n
        if 'data-result="hit"' in lookup(word, lang):
            hits += n
            type_hits += 1
        else:
            missed.append((word, n))
    # A word missed in several spellings of case (It's, it's) is one word missed.
    merged = {}
    for word, n in missed:
        key = word.casefold()
        first, count = merged.get(key, (word, 0))
        merged[key] = (first, count + n)
    missed = sorted(merged.values(), key=lambda m: (-m[1], m[0]))
    return Result(name, hits, total, len(words), type_hits, missed)


def report(label, result, top=30):
    """The lines the bench prints for one text: the share, then the most frequent words missed."""
    return (f"{label} text coverage: {result.share:.1f} % of {result.total:,} running words "
            f"({result.type_hits:,} of {result.types:,} different words found) — {result.name}\n"
            f"  {label} words most often missed: " + " ".join(w for w, _ in result.missed[:top]))


# Debian's English word lists (wamerican, wbritish: public domain), which hold the inflected forms.
WORD_LISTS = (("wamerican", "usr/share/dict/american-english"), ("wbritish", "usr/share/dict/british-english"))


def english_forms_attested(database):
    """How many of the database's English forms (its form table, lang "en") Debian's word lists
    have: (attested, forms, [(form, headword, description)] of the others), or (None, why not)."""
    import sqlite3
    known = set()
    for package, path in WORD_LISTS:
        found, error = package_file(package, path)
        if found is None:
            return None, error
        with open(found, encoding="utf-8", errors="replace") as f:
            known.update(line.strip() for line in f)
    try:
        db = sqlite3.connect(f"file:{database}?mode=ro", uri=True)
        rows = db.execute("SELECT form, headword, description FROM form WHERE lang = 'en'").fetchall()
        db.close()
    except sqlite3.Error as e:
        return None, f"{database}: {e}"
    # A form of several words or with a hyphen is no entry of a word list.
    single = [r for r in rows if " " not in r[0] and "-" not in r[0]]
    # The lists write the apostrophe as ' only (it's, not it’s).
    def listed(form):
        form = form.replace("\u2019", "'")
        return form in known or form.lower() in known
    missing = [r for r in single if not listed(r[0])]
    return len(single) - len(missing), len(single), missing
