"""Text coverage: the share of the running words of real text whose search finds an entry.

Used by bench/vocabulary/run; other benches import it the same way:

    sys.path.insert(0, "bench/vocabulary"); import coverage
    for name, words in coverage.english_texts():    # words: {word: occurrences}, or why not
        if isinstance(words, dict):
            print(coverage.report("English", coverage.measure(lookup, words, "EnglishToPashto", name)))

where lookup(word, lang) returns the service's page for that search. A word counts once for each
time it stands in the text, so the figure is the share of running words whose page is a hit.

The English texts (ENGLISH_TEXTS), each of another kind, each measured on its own:
  - speeches: the State of the Union addresses of 2010 and 2011, which Debian's r-cran-wordcloud
    ships as its SOTU data set (data/SOTU.RData). Speeches a President gives in office are works of
    the United States government and in the public domain (17 U.S.C. 105); the package is LGPL-2.1.
  - a novel: Jane Austen's six novels (1811-1818), as Debian's r-cran-janeaustenr ships them
    (data/Rdata.rdb, one line of text a string); the novels are in the public domain, the package
    is MIT.
  - everyday writing: the 720 Harvard sentences (short plain sentences of everyday things, written
    for testing speech in 1969), Debian's r-cran-stringr's `sentences` (data/Rdata.rdb); the
    package, with its data, is MIT.
  - non-fiction: Debian's founding and working documents as doc-debian ships them (the Debian
    Manifesto, the Social Contract, the Constitution, how to report a bug); Open Publication
    License and GPL.
Each is read from the installed package when there is one; otherwise the package is fetched with
`apt-get download` into a temporary folder and unpacked there (`dpkg-deb -x`), which installs
nothing (neither it nor R); a text whose package cannot be had is skipped with a line saying why.
DORVANIK_ENGLISH_TEXT names a plain UTF-8 text file to measure instead of them all.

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
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))

PASHTO_LIST = os.path.join(ROOT, "..", "shared", "data", "pashto-news-frequency.tsv")
PASHTO_NAME = "Pashto news crawl word list (../shared/data, each word by its count)"


def _decompress(raw):
    for decompress in (gzip.decompress, bz2.decompress, lzma.decompress, lambda b: b):
        try:
            return decompress(raw)
        except (OSError, EOFError, ValueError, lzma.LZMAError):
            continue
    return raw


def _serialized_strings(data):
    """The character strings of one serialized R object (XDR), in order."""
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


def _r_strings(raw):
    """The character strings of an R data file (RData, version 2 or 3, XDR), in file order."""
    data = _decompress(raw)
    if not data.startswith((b"RDX2\n", b"RDX3\n")):
        raise ValueError("not an R data file")
    return _serialized_strings(data)


def _rdb_objects(raw):
    """The strings of each object of an R package's lazy-load data base (data/Rdata.rdb): a list of
    lists, in file order. Each object is a big-endian length and a zlib stream of it, serialized."""
    objects = []
    i = 0
    while i + 4 < len(raw):
        stream = zlib.decompressobj()
        data = stream.decompress(raw[i + 4:])
        if not data.startswith(b"X\n"):
            raise ValueError("not an R lazy-load data base")
        objects.append(_serialized_strings(data))
        i = len(raw) - len(stream.unused_data)
    return objects


_unpacked = {}  # package -> the temporary folder it was unpacked into


def package_file(package, path):
    """(file, None) of path (relative to /) as Debian's package installs it, or (None, why not).

    Taken from the system when the package is installed; otherwise the package is fetched with
    apt-get download and unpacked into a temporary folder, which installs nothing."""
    installed = "/" + path
    if os.path.exists(installed):
        return installed, None
    if package in _unpacked:
        unpacked = os.path.join(_unpacked[package], "x", path)
        return (unpacked, None) if os.path.exists(unpacked) else (None, f"{package} has no /{path}")
    folder = tempfile.mkdtemp(prefix="dorvanik-coverage-")
    fetched = subprocess.run(["apt-get", "download", package], cwd=folder, capture_output=True, text=True)
    debs = [f for f in os.listdir(folder) if f.endswith(".deb")]
    if fetched.returncode != 0 or not debs:
        return None, f"{package} could not be fetched: " + (
            fetched.stderr.strip().splitlines() or ["apt-get download failed"])[-1]
    subprocess.run(["dpkg-deb", "-x", os.path.join(folder, debs[0]), os.path.join(folder, "x")], check=True)
    _unpacked[package] = folder
    unpacked = os.path.join(folder, "x", path)
    return (unpacked, None) if os.path.exists(unpacked) else (None, f"{package} has no /{path}")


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


def _sotu(read):
    raw, error = read("usr/lib/R/site-library/wordcloud/data/SOTU.RData")
    if raw is None:
        return None, error
    speeches = [t for t in _r_strings(raw) if len(t) > 1000]
    return ("\n".join(speeches), None) if speeches else (None, "no speech found in SOTU.RData")


def _austen(read):
    raw, error = read("usr/lib/R/site-library/janeaustenr/data/Rdata.rdb")
    if raw is None:
        return None, error
    # Each novel is a vector of its lines; a novel is the object of thousands of them.
    novels = [o for o in _rdb_objects(raw) if len(o) > 1000]
    return ("\n".join("\n".join(n) for n in novels), None) if novels else (None, "no novel in Rdata.rdb")


def _harvard(read):
    raw, error = read("usr/lib/R/site-library/stringr/data/Rdata.rdb")
    if raw is None:
        return None, error
    # The package's data are fruit, sentences and words: the sentences are the vector whose
    # strings end in a full stop.
    for strings in _rdb_objects(raw):
        sentences = [t for t in strings if " " in t and t.endswith(".")]
        if len(sentences) > 100:
            return "\n".join(sentences), None
    return None, "no sentences in stringr's Rdata.rdb"


DEBIAN_DOCUMENTS = ("debian-manifesto.gz", "social-contract.txt.gz", "constitution.txt.gz", "bug-reporting.txt.gz")


def _debian(read):
    parts = []
    for name in DEBIAN_DOCUMENTS:
        raw, error = read("usr/share/doc/debian/" + name)
        if raw is None:
            return None, error
        parts.append(gzip.decompress(raw).decode("utf-8", errors="replace"))
    return "\n".join(parts), None


# (name with its source and licence, Debian package, reader of its text)
ENGLISH_TEXTS = (
    ("speeches: State of the Union addresses 2010 and 2011 (r-cran-wordcloud; public domain)",
     "r-cran-wordcloud", _sotu),
    ("a novel: Jane Austen's six novels (r-cran-janeaustenr; public domain)", "r-cran-janeaustenr", _austen),
    ("everyday writing: the 720 Harvard sentences (r-cran-stringr; MIT)", "r-cran-stringr", _harvard),
    ("non-fiction: the Debian Manifesto, Social Contract, Constitution and bug-reporting guide "
     "(doc-debian; Open Publication License, GPL)", "doc-debian", _debian),
)


def english_texts():
    """[(name, {word: occurrences} or why it is not measured)] of the English texts."""
    own = os.environ.get("DORVANIK_ENGLISH_TEXT")
    if own:
        with open(own, encoding="utf-8") as f:
            return [(own, running_words(f.read()))]
    out = []
    for name, package, reader in ENGLISH_TEXTS:
        def read(path, package=package):
            found, error = package_file(package, path)
            if found is None:
                return None, error
            with open(found, "rb") as f:
                return f.read(), None
        try:
            text, error = reader(read)
        except (OSError, ValueError, zlib.error) as e:
            text, error = None, f"{package}: {e}"
        out.append((name, running_words(text) if text is not None else f"skipped: {error}"))
    return out


# A Pashto running word: letters of the Arabic script with their marks (zwar, zer, pesh) and the
# zero-width non-joiner inside; digits and punctuation part words.
_PASHTO_WORD = re.compile(r"[^\W\d_\u200c]+(?:[\u064b-\u065f\u0670\u200c]*[^\W\d_\u200c]+)*[\u064b-\u065f\u0670]*")
_ARABIC_LETTER = re.compile(r"[\u0620-\u064a\u066e-\u06d3\u06d5\u06fa-\u06ff\u0750-\u077f]")


def pashto_running_words(text):
    """{word: occurrences} of the Pashto (Arabic-script) words of a text; Latin words left out."""
    counts = {}
    for m in _PASHTO_WORD.finditer(text):
        w = m.group(0)
        if _ARABIC_LETTER.search(w):
            counts[w] = counts.get(w, 0) + 1
    return counts


def _mo_translations(raw):
    """The translated strings of a gettext catalog (.mo), each plural form apart."""
    if len(raw) < 20:
        return []
    order = "<" if struct.unpack("<I", raw[:4])[0] == 0x950412DE else ">"
    count, _, translations = struct.unpack(order + "III", raw[8:20])
    out = []
    for i in range(count):
        length, offset = struct.unpack(order + "II", raw[translations + 8 * i:translations + 8 * i + 8])
        out.extend(raw[offset:offset + length].decode("utf-8", errors="replace").split("\0"))
    return out


CATALOGS = "/usr/share/locale/ps/LC_MESSAGES"
CLDR_PASHTO = ("usr/share/unicode/cldr/common/main/ps.xml", "usr/share/unicode/cldr/common/annotations/ps.xml")


def pashto_texts():
    """[(name, {word: occurrences} or why it is not measured)] of the Pashto running texts that
    Debian's packages install (besides the news list): the translated strings of the Pashto
    gettext catalogs (menus, messages and dialogs of the desktop; the packages of their programs,
    GPL and LGPL mostly), and CLDR's Pashto (unicode-cldr-core: the names of languages, countries,
    months and days, and the emoji's names and keywords; Unicode licence). Read where installed;
    never copied."""
    import glob
    out = []
    catalogs = sorted(glob.glob(os.path.join(CATALOGS, "*.mo")))
    if catalogs:
        text = []
        for path in catalogs:
            with open(path, "rb") as f:
                try:
                    text.extend(_mo_translations(f.read()))
                except struct.error:
                    continue
        out.append((f"desktop messages: the Pashto gettext catalogs installed ({len(catalogs)} in {CATALOGS}; "
                    "their packages' licences, GPL and LGPL mostly)", pashto_running_words("\n".join(text))))
    else:
        out.append(("desktop messages: the Pashto gettext catalogs", f"skipped: none in {CATALOGS}"))
    parts = []
    for path in CLDR_PASHTO:
        found, error = package_file("unicode-cldr-core", path)
        if found is None:
            parts = None
            out.append(("CLDR's Pashto (unicode-cldr-core)", f"skipped: {error}"))
            break
        with open(found, encoding="utf-8") as f:
            xml = f.read()
        # The text between the tags, and the | separated keywords of the annotations.
        parts.append(re.sub(r"<[^>]*>", " ", xml).replace("|", " "))
    if parts is not None:
        out.append(("locale data: CLDR's Pashto, main/ps.xml and annotations/ps.xml (unicode-cldr-core; Unicode licence)",
                    pashto_running_words("\n".join(parts))))
    return out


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
