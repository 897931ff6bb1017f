#!/usr/bin/env python3
# Checks the core vocabulary (core-en-ps.tsv) against Pashto text we did not write:
#   the Pashto OCR word list of tesseract-ocr-pus (unpacked with combine_tessdata -u and
#   dawg2wordlist, as build-database.sh does), the Pashto texts of CLDR (unicode-cldr-core:
#   common/main/ps.xml and common/annotations/ps.xml) and the Pashto gettext catalogs
#   (/usr/share/locale/ps/LC_MESSAGES/*.mo); and the word list of a Pashto news crawl
#   (../shared/data/pashto-news-frequency.tsv beside the repository, or --news FILE), when it is
#   there (it is data for measuring, never copied into the repository).
# A translation is attested when it is found there as it is written, or, for one of several
# words, when each of its words is. A word is found too when a list has it with ی for ي or ي for ی
# before its last letter (the two look alike there; at the end they are different endings: سړی,
# سړي), and when one of the forms our inflection rules make of it is found (the form table of the
# built database, --database PATH; a noun the lists have only in its plural or oblique). It also checks the format of every line and the letters:
# Persian and Arabic stand-ins for Pashto letters (گ for ګ, ك for ک, ى for ی) are errors.
# Unattested translations are written to review.tsv; a reason written there by hand (a real
# spelling the lists lack) is kept when the checker runs again.
#
# usage: check-vocabulary.py [--wordlist FILE] [--news FILE] [--database PATH] [--missing] [--no-write]
#   (--news and --database default to the news list beside the repository and to the database of
#   whichever of build-service, build, build-ci was built last; without them the figures say so)
#   (exit status 1 on a format error; --missing lists the records' Pashto spellings that have no
#   romanization yet; --no-write prints the figures and leaves review.tsv as it is, for benches)
import collections
import glob
import os
import re
import sqlite3
import struct
import subprocess
import sys
import tempfile
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
VOCABULARY = os.path.join(HERE, "core-en-ps.tsv")
REVIEW = os.path.join(HERE, "review.tsv")
HEADWORDS = os.path.join(HERE, "headwords.txt")
TRAINEDDATA = "/usr/share/tesseract-ocr/5/tessdata/pus.traineddata"
CLDR = ["/usr/share/unicode/cldr/common/main/ps.xml", "/usr/share/unicode/cldr/common/annotations/ps.xml"]
CATALOGS = "/usr/share/locale/ps/LC_MESSAGES/*.mo"
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
NEWS = os.path.join(ROOT, "..", "shared", "data", "pashto-news-frequency.tsv")
BUILDS = ("build-service", "build", "build-ci")

POS = {"n", "v", "adj", "adv", "pron", "prep", "conj", "det", "num", "interj", "phrase"}
STAND_INS = {"\u06af": "ګ", "\u0643": "ک", "\u0649": "ی", "\u06c1": "ه", "\u06d2": "ی", "\u0629": "ه"}
ARABIC_WORD = re.compile(r"[\u0600-\u06ff\u200c]+")


def wordlist(path):
    if path is None:
        work = tempfile.mkdtemp(prefix="pus-")
        subprocess.run(["combine_tessdata", "-u", TRAINEDDATA, os.path.join(work, "pus.")],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        path = os.path.join(work, "pus-words.txt")
        subprocess.run(["dawg2wordlist", os.path.join(work, "pus.lstm-unicharset"),
                        os.path.join(work, "pus.lstm-word-dawg"), path],
                       check=True, stderr=subprocess.DEVNULL)
    with open(path, encoding="utf-8") as f:
        return {unicodedata.normalize("NFC", w.strip()) for w in f if w.strip()}


def mo_strings(path):
    data = open(path, "rb").read()
    magic = struct.unpack("<I", data[:4])[0]
    order = "<" if magic == 0x950412DE else ">"
    count, _, table = struct.unpack(order + "3I", data[8:20])
    for i in range(count):
        length, offset = struct.unpack(order + "2I", data[table + 8 * i: table + 8 * i + 8])
        yield data[offset: offset + length].decode("utf-8", "replace")


def attested_texts():
    texts = []
    for path in CLDR:
        if os.path.exists(path):
            texts.append(open(path, encoding="utf-8").read())
    for path in glob.glob(CATALOGS):
        texts.extend(mo_strings(path))
    words = set()
    for text in texts:
        words.update(unicodedata.normalize("NFC", w) for w in ARABIC_WORD.findall(text))
    return words


def news_words(path):
    """The words of the news crawl's word list (word, count a line), or None when it is not there."""
    if not path or not os.path.exists(path):
        return None
    words = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#"):
                continue
            word = unicodedata.normalize("NFC", line.split("\t")[0].strip())
            if ARABIC_WORD.fullmatch(word):
                words.add(word)
    return words


def default_database():
    """The database of the build folder built last, of those that have one."""
    paths = [os.path.join(ROOT, build, "service", "data", "dorvanik.sqlite") for build in BUILDS]
    paths = [p for p in paths if os.path.exists(p)]
    return max(paths, key=os.path.getmtime) if paths else None


def written_stems():
    """Every stem and form an inflection line writes out by hand (pl=کلونه, p3=کاوه, ...)."""
    stems = set()
    for path in glob.glob(os.path.join(HERE, "inflection", "*.tsv")):
        for line in open(path, encoding="utf-8"):
            cols = line.rstrip("\n").split("\t")
            if line.startswith("#") or len(cols) < 4:
                continue
            for item in cols[3].split("|"):
                value = item.partition("=")[2].partition("/")[0]
                if value:
                    stems.add(value)
    return stems


def rule_forms(database, by_hand):
    """{headword: forms} of the Pashto forms our inflection rules make, from the built database's
    form table. Left out: the plurals and forms a record writes (no table, "plural" or "inflected
    form"), every stem or form an inflection line writes out (by_hand), a form that two headwords
    share (the oblique plural of one noun may be another word: a misspelling of it would be
    attested by chance), a noun's ablative in -ه (له کوره), which is spelt as many a feminine
    word is (غوزه, a cotton boll, is no evidence for غوز, a walnut), and the spellings with ی for
    the ې of -ېږ- and -ېد- that the rules make beside the standard one (کیږي beside کېږي): they
    would attest our ې by the lists' ی, which the lists' spellings never do."""
    connection = sqlite3.connect(f"file:{database}?mode=ro", uri=True)
    try:
        rows = connection.execute(
            "SELECT headword, form FROM form WHERE lang = 'ps' AND form != headword AND NOT "
            "(inflection_table = '' AND description IN ('plural', 'inflected form')) "
            "AND description NOT LIKE '%(ablative)%'").fetchall()
    finally:
        connection.close()
    owners = collections.defaultdict(set)
    for headword, form in rows:
        owners[form].add(headword)
    heads = {h for h, _ in rows}
    forms = collections.defaultdict(set)
    for headword, form in rows:
        if form not in by_hand and len(owners[form]) == 1 and form not in heads:
            forms[headword].add(form)
    for headword, made in forms.items():
        made -= ye_for_e_variants(made | {headword})
    return forms


def ye_for_e_variants(forms):
    """Of forms that differ only by ی for ې before their last letter, those with fewer ې."""
    groups = collections.defaultdict(list)
    for f in forms:
        groups[f[:-1].replace("ې", "ی") + f[-1:]].append(f)
    variants = set()
    for same in groups.values():
        most = max(f[:-1].count("ې") for f in same)
        variants.update(f for f in same if f[:-1].count("ې") < most)
    return variants


def yeh_key(word):
    """The word with ي written ی before its last letter, where the two look alike."""
    return word[:-1].replace("ي", "ی") + word[-1:]


class Attestation:
    """Whether a translation is attested, and by what: "lists" (as written), "news" (the news list
    is needed), "yeh" (the ی/ي rule is needed), "forms" (one of its forms is needed)."""

    KINDS = ("lists", "news", "yeh", "forms")

    def __init__(self, known, news=None, forms=None):
        self.known = known
        self.with_news = known | (news or set())
        self.yeh = {yeh_key(w) for w in self.with_news}
        self.forms = forms or {}

    def _word(self, word, level):
        if word in (self.known if level == 0 else self.with_news):
            return True
        if level >= 2 and yeh_key(word) in self.yeh:
            return True
        return level >= 3 and any(self._phrase(f, 2) for f in self._forms_of(word))

    def _forms_of(self, text):
        """The forms of text of as many words as it has: the perfective of a verb of one word
        written in two (اعلان کړ of اعلانول) shows its words, not the verb as written."""
        count = len(text.split())
        return (f for f in self.forms.get(text, ()) if len(f.split()) == count)

    def _phrase(self, text, level):
        words = text.split()
        if text in self.known or (level >= 1 and text in self.with_news):
            return True
        if words and all(self._word(w, level) for w in words):
            return True
        return level >= 3 and any(self._phrase(f, 2) for f in self._forms_of(text))

    def kind(self, text):
        """The first kind that attests text, or None."""
        for level, kind in enumerate(self.KINDS):
            if self._phrase(text, level):
                return kind
        return None


FOLD = str.maketrans({"ې": "ی", "ي": "ی", "ۍ": "ی", "ئ": "ی", "ګ": "گ", "آ": "ا", "\u200c": None})
SUFFIXES = ("ول", "ېدل", "ېدلی", "وونکی", "ونکی", "ونه", "تیا", "توب", "ي", "ی", "ه", "ې", "ان", "ونه", "شوی")


def hint(word, known, folded):
    """Why an unattested word may still be sound: a variant spelling or a form of an attested word."""
    f = word.translate(FOLD)
    if f in folded:
        return "variant in the lists: " + "، ".join(sorted(folded[f])[:2])
    for suffix in SUFFIXES:
        if word.endswith(suffix) and len(word) > len(suffix) + 1:
            stem = word[: -len(suffix)]
            for candidate in (stem, stem + "ه", stem + "ل"):
                if candidate in known:
                    return "form of attested " + candidate
    return ""


def records_files():
    """core-en-ps.tsv first, then every other *-en-ps.tsv of the folder by name, as the build reads them."""
    others = sorted(p for p in glob.glob(os.path.join(HERE, "*-en-ps.tsv")) if p != VOCABULARY)
    return [VOCABULARY] + others


def read_vocabulary():
    records, errors = [], []
    for path in records_files():
        name = os.path.basename(path)
        for number, line in enumerate(open(path, encoding="utf-8"), start=1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cols = line.split("\t")
            at = f"{name} line {number}"
            if len(cols) != 7:
                errors.append(f"{at}: {len(cols)} columns, not 7")
                continue
            english, pos, pashto, note, gender, plural, forms = cols
            if not english or pos not in POS or not pashto:
                errors.append(f"{at}: empty headword, translation or unknown part of speech {pos!r}")
            if gender not in ("", "m", "f"):
                errors.append(f"{at}: gender {gender!r} is not m or f")
            for field in (pashto, plural, forms):
                for ch, right in STAND_INS.items():
                    if ch in field:
                        errors.append(f"{at}: {field!r} has U+{ord(ch):04X}; Pashto writes {right}")
                if re.search(r"[A-Za-z]", field):
                    errors.append(f"{at}: Latin letters in {field!r}")
                if field != unicodedata.normalize("NFC", field):
                    errors.append(f"{at}: {field!r} is not NFC")
            records.append((number, english, pos, pashto.split("|")))
            ROWS.append(Row(name, number, english, pos, pashto.split("|"), note,
                            [w for w in plural.split("|") if w], [w for w in forms.split("|") if w]))
    return records, errors


# --- Checks of what a record says, each a function giving its findings: (row, pashto, what) ---
# A finding is read again by hand: it is mended in the records, or it stands and review.tsv says
# why (its line carries the check's name in the hint column, and the reason written there is kept).
Row = collections.namedtuple("Row", "file number english pos translations note plural forms")
ROWS = []


def find_inflected_translations(rows):
    """A translation that is a plural or other form of a record's first translation (of this record
    or another): "coin" سکې where سکه is the word; or an adjective in its feminine or plural form
    (اوسنۍ, نوې) where the records have its masculine (اوسنی, نوی). A homograph that is a word of
    its own stands."""
    form_of = {}
    for r in rows:
        for w in r.plural + r.forms:
            if w != r.translations[0]:
                form_of.setdefault(w, f"{r.english}: {r.translations[0]}")
    heads = {r.translations[0] for r in rows}
    every = {t for r in rows for t in r.translations}
    found = []
    for r in rows:
        for t in r.translations:
            if t in form_of and t not in heads:
                found.append((r, t, f"a form of {form_of[t]}"))
            elif r.pos == "adj" and " " not in t and t[-1:] in ("ۍ", "ې") and t[:-1] + "ی" in every:
                found.append((r, t, f"the feminine or plural of {t[:-1]}ی"))
    return found


# English verbs whose Pashto is a particle or the verb's forms, not an infinitive: "will" به,
# "must" باید, "is" دی.
AUXILIARIES = set("be am is are was were will would shall should must may might can could".split())


def find_verbs_not_infinitive(rows):
    """A verb's translation is its infinitive (خوړل), or a compound whose last word is one (خبر
    کېدل, مرسته کول): "die" مرګ (a noun) is not, nor "notice" ولیدل (the past with و before an
    infinitive the records have: لیدل)."""
    infinitives = {t.split()[-1] for r in rows if r.pos == "v" for t in r.translations if t.split()}
    found = []
    for r in rows:
        if r.pos != "v" or r.english.lower() in AUXILIARIES:
            continue
        for t in r.translations:
            words = t.split()
            if words and not words[-1].endswith("ل"):
                found.append((r, t, "not an infinitive"))
            elif words and words[-1].startswith("و") and words[-1][1:] in infinitives:
                found.append((r, t, f"the past of {words[-1][1:]}, not the infinitive"))
    return found


def skeleton(word):
    """The word's letters less a final vowel letter and its inner ا و ی (long vowels, mostly), so
    that a plural whose vowels change (کال کلونه, قانون قوانین) keeps the stem's consonants."""
    if len(word) > 2 and word[-1] in "هیېۍيوا":
        word = word[:-1]
    return word[:1] + "".join(ch for ch in word[1:] if ch not in "اآوی")


def find_plurals_of_another_word(rows):
    """The plural is of the first translation: as a rough rule it begins with that word's stem,
    as ښځه ښځې, سړی سړي, کال کلونه. A plural taken from a later translation (wife ښځه|مېرمن with
    مېرمنې) does not; irregular plurals (مور میندې, سند اسناد) stand."""
    found = []
    for r in rows:
        words = r.translations[0].split()
        if not r.plural or not words:
            continue
        stem = skeleton(words[-1])
        prefix = stem[:max(2, len(stem) - 1)]
        for p in r.plural:
            if not skeleton(p.split()[-1]).startswith(prefix):
                found.append((r, p, f"a plural not of {r.translations[0]}"))
    return found


# Dari (Persian) words that stand in for a Pashto word of the same sense, with the Pashto word.
DARI = {
    "کوه": "غر", "رود": "سیند", "آب": "اوبه", "نان": "ډوډۍ", "سال": "کال", "روز": "ورځ", "شب": "شپه",
    "زن": "ښځه", "مرد": "سړی", "خانه": "کور", "شهر": "ښار", "کشور": "هېواد", "پدر": "پلار",
    "مادر": "مور", "برادر": "ورور", "خواهر": "خور", "دختر": "لور", "پسر": "زوی", "چشم": "سترګه",
    "دست": "لاس", "بزرگ": "لوی", "کوچک": "کوچنی", "سیاه": "تور", "سفید": "سپین", "سبز": "شین",
    "سرخ": "سور", "خاک": "خاوره", "آتش": "اور", "صلح": "سوله", "جهان": "نړۍ", "زبان": "ژبه",
    "دانشگاه": "پوهنتون", "بیمارستان": "روغتون", "کمک": "مرسته", "درخت": "ونه", "برف": "واوره",
    "سنگ": "ډبره", "خورشید": "لمر", "ستاره": "ستوری", "دیوار": "دېوال", "قاشق": "کاچوغه",
    "امروز": "نن", "دیروز": "پرون", "فردا": "سبا", "خیلی": "ډېر", "بسیار": "ډېر", "دهان": "خوله",
    "دندان": "غاښ", "اسب": "آس", "زیبا": "ښکلی", "پول": "پیسې", "مردم": "خلک", "کودک": "ماشوم",
    "بیرون": "بهر", "نزدیک": "نږدې", "بلند": "لوړ", "زندگی": "ژوند",
}


def find_dari_words(rows):
    """A Dari word where Pashto has its own (mountain کوه for غر, river رود for سیند): the whole
    translation or its first word (a compound's last part, as in ډوډۍ خانه, is Pashto too)."""
    found = []
    for r in rows:
        for t in r.translations:
            w = t.split()[0] if t.split() else ""
            if w in DARI:
                found.append((r, t, f"Dari {w}; Pashto says {DARI[w]}"))
    return found


CHECKS = [
    ("form as translation", find_inflected_translations),
    ("verb not infinitive", find_verbs_not_infinitive),
    ("plural of another word", find_plurals_of_another_word),
    ("Dari word", find_dari_words),
]


def run_checks(rows, reasons):
    """Each check's findings with the reason written for it in review.tsv (empty when none is)."""
    lines, counts = [], []
    for name, check in CHECKS:
        findings = check(rows)
        open_ = 0
        for r, pashto, what in findings:
            reason = reasons.get((r.english.lower(), pashto, name), "")
            open_ += not reason
            lines.append(f"{r.english}\t{pashto}\tcheck {name}: {what} ({r.file} line {r.number})\t{reason}")
        counts.append(f"{name}: {len(findings)} ({open_} not yet read again)")
    print("checks: " + "; ".join(counts))
    return lines


# --- Romanization: every Pashto spelling of the records has one, in the scheme of README.md ---
ROMANIZATION = os.path.join(HERE, "romanization")
# The scheme's letters: consonant letters, vowels (with the stress accent), the break ' of ع and ء.
ROMAN_WORD = re.compile(r"(?:ch|sh|x\u030c|[bdfghjklmnpqrstwyzǵṭḍṛṇ']|[aeiouə]\u0301?|[áéíóú])+")
STRESSED = re.compile(r"[áéíóú]|ə\u0301")
ROMAN_VOWELS = re.compile(r"[aeiouəáéíóú\u0301]")
# What each letter of the script gives among the romanization's consonants; a letter that may
# stand for a vowel gives its consonant or nothing. Harakat, ZWNJ and the like give nothing.
SKELETON = {
    "ب": "b", "پ": "p", "ت": "t", "ط": "t", "ټ": "ṭ", "ث": "s", "س": "s", "ص": "s", "ج": "j",
    "چ": "ch", "ح": "h", "خ": "kh", "څ": "ts", "ځ": "dz", "د": "d", "ډ": "ḍ", "ذ": "z", "ز": "z",
    "ض": "z", "ظ": "z", "ر": "r", "ړ": "ṛ", "ژ": "zh", "ږ": "ǵ", "ش": "sh", "ښ": "x\u030c", "غ": "gh",
    "ف": "f", "ق": "q", "ک": "k", "ګ": "g", "ل": "l", "م": "m", "ن": "n", "ڼ": "ṇ",
}
MAYBE = {"ه": "h", "و": "w", "ی": "y", "ي": "y", "ې": "y", "ۍ": "y", "ئ": "y|'", "ع": "'", "ء": "'",
         "ا": "'", "آ": "'", "أ": "'", "ؤ": "w|'", "\u064b": "n"}


def roman_letters_ok(roman):
    """Only the scheme's letters, blanks and hyphens; a capital only at a word's start (a name); one
    stress a word."""
    for word in re.split(r"[ -]", roman):
        if word == "...":  # a gap the records leave for a noun (د ... ملکیت)
            continue
        if not word:
            return False
        plain = word[0].lower() + word[1:]
        if not ROMAN_WORD.fullmatch(plain) or len(STRESSED.findall(plain)) > 1:
            return False
    return True


def skeleton_pattern(pashto):
    parts = []
    for i, ch in enumerate(pashto):
        if ch in SKELETON:
            c = SKELETON[ch]
            if ch == "ن" and pashto[i + 1: i + 2] == "ب":
                c = "n|m"  # ن before ب is said m
            parts.append(f"(?:{c}){{1,2}}")  # a doubled consonant (no shadda written) is allowed
        elif ch in MAYBE:
            parts.append(f"(?:{MAYBE[ch]}){{0,2}}")
        elif ch in " -.":
            parts.append(re.escape(ch))
    return re.compile("".join(parts))


def skeleton_agrees(pashto, roman):
    consonants = ROMAN_VOWELS.sub("", unicodedata.normalize("NFC", roman).lower())
    return skeleton_pattern(pashto).fullmatch(consonants) is not None


def romanized_records():
    """Every record of every records file as (file, english, pos, its Pashto spellings: translations,
    plurals, forms), the files in name order."""
    records = []
    for path in sorted(glob.glob(os.path.join(HERE, "*-en-ps.tsv"))):
        for line in open(path, encoding="utf-8"):
            cols = line.rstrip("\n").split("\t")
            if line.startswith("#") or len(cols) != 7:
                continue
            words = [w.strip() for field in (cols[2], cols[5], cols[6]) for w in field.split("|") if w.strip()]
            records.append((os.path.basename(path), cols[0], cols[1], words))
    return records


# The romanization file of the names: its lines belong to the records of NAMES_RECORDS only, so a
# name's capital never shows on a common word spelt alike.
NAMES_ROMANIZATION = "names.tsv"
NAMES_RECORDS = "names-en-ps.tsv"


def record_column(column):
    """The third column of a romanization line: (english, pos), the pos empty unless the last word
    of the column is a part of speech; None when it is empty or not an English headword."""
    column = column.strip()
    if not column or re.search(r"[\u0600-\u06ff]", column):
        return None
    head, _, last = column.rpartition(" ")
    if head.strip() and last in POS:
        return head.strip(), last
    return column, ""


def records_with(records, spelling, english, pos, names):
    """The records (of NAMES_RECORDS when names, of the other files when not) with that English
    headword, part of speech (any when empty) and the spelling as a translation, plural or form."""
    return [r for r in records if (r[0] == NAMES_RECORDS) == names and r[1] == english
            and (not pos or r[2] == pos) and spelling in r[3]]


def check_romanization(errors, list_missing=False):
    """Format errors go to errors; disagreements of the script's and the romanization's consonants
    are listed; spellings without a romanization are counted (listed with --missing). A line of two
    columns gives a spelling's romanization (names.tsv's for the names' records only); a third names
    the record it belongs to, where one spelling is two words said differently."""
    records = romanized_records()
    romans, names = {}, {}    # a spelling's own (two columns, outside names.tsv), names.tsv's
    named = {}                # (names?, pashto, english, pos) -> (roman, file)
    lines = []                # (pashto, roman, file) of every line, for the consonant check
    for path in sorted(glob.glob(os.path.join(ROMANIZATION, "*.tsv"))):
        name = os.path.join("romanization", os.path.basename(path))
        in_names = os.path.basename(path) == NAMES_ROMANIZATION
        for number, line in enumerate(open(path, encoding="utf-8"), start=1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            cols = line.split("\t")
            if len(cols) not in (2, 3) or not cols[0] or not cols[1]:
                errors.append(f"{name} line {number}: not two columns, pashto and roman, or three with the record")
                continue
            pashto, roman = cols[0], cols[1]
            if line != unicodedata.normalize("NFC", line):
                errors.append(f"{name} line {number}: not NFC")
            if not roman_letters_ok(roman):
                errors.append(f"{name} line {number}: {roman!r} has letters outside the scheme or two stresses in a word")
            if re.search(r"[A-Za-z]", pashto):
                errors.append(f"{name} line {number}: Latin letters in {pashto!r}")
            lines.append((pashto, roman, name))
            if len(cols) == 3:
                record = record_column(cols[2])
                if record is None:
                    errors.append(f"{name} line {number}: the third column {cols[2]!r} names no English headword")
                    continue
                english, pos = record
                if not records_with(records, pashto, english, pos, in_names):
                    errors.append(f"{name} line {number}: no record {cols[2].strip()!r} of "
                                  + (NAMES_RECORDS if in_names else f"the records ({NAMES_RECORDS} aside)")
                                  + f" has the spelling {pashto}")
                key = (in_names, pashto, english, pos)
                if key in named and named[key][0] != roman:
                    errors.append(f"{name} line {number}: {pashto} of {cols[2].strip()!r} is {roman!r} here "
                                  f"and {named[key][0]!r} in {named[key][1]}")
                named.setdefault(key, (roman, name))
                continue
            scope = names if in_names else romans
            if pashto in scope and scope[pashto][0] != roman:
                errors.append(f"{name} line {number}: {pashto} is {roman!r} here and {scope[pashto][0]!r} in {scope[pashto][1]}")
            scope.setdefault(pashto, (roman, name))
    disagree = [(p, r, n) for p, r, n in lines if not skeleton_agrees(p, r)]
    spellings = {}
    for file, _, _, words in records:
        for w in words:
            files = spellings.setdefault(w, [])
            if file not in files:
                files.append(file)
    named_common = {k[1] for k in named if not k[0]}

    def romanized(word, files):
        """Every record of the spelling has a romanization that belongs to it: a common word one of
        two columns outside names.tsv (or a line that names it), a name any."""
        common = [f for f in files if f != NAMES_RECORDS]
        if common and word not in romans and word not in named_common:
            return False
        return not (NAMES_RECORDS in files and word not in romans and word not in names
                    and not any(k[0] and k[1] == word for k in named))

    missing = [w for w, files in spellings.items() if not romanized(w, files)]
    spelling_romans = {**{p: r for p, (r, _) in names.items()}, **{p: r for p, (r, _) in romans.items()}}
    stressed = sum(1 for r in spelling_romans.values() if STRESSED.search(r))
    print(f"romanizations: {len(spelling_romans)} spellings ({stressed} with a stress marked), "
          f"{len(named)} lines naming their record; "
          f"records' spellings: {len(spellings)}, without a romanization: {len(missing)}; "
          f"consonants disagreeing with the script: {len(disagree)}")
    for p, r, n in disagree:
        print(f"  consonants disagree: {p}\t{r}\t({n})")
    if list_missing:
        for w in missing:
            print(f"  no romanization: {w}\t({', '.join(spellings[w])})")
    return len(disagree)


def write_review(unattested, known, folded, romanization_doubts, inflection_lines, check_lines):
    """Writes review.tsv whole under another name, then moves it into place: output cut short
    (a pipe to head) leaves it as it was."""
    with open(REVIEW + ".new", "w", encoding="utf-8") as f:
        f.write("# english\tpashto\thint (made by check-vocabulary.py)\treviewed: why the spelling stands "
                "(written by hand; check-vocabulary.py keeps it)\n")
        for english, t, reason in unattested:
            hints = "; ".join(f"{w}: {h}" for w in t.split() if w not in known for h in [hint(w, known, folded)] if h)
            f.write(f"{english}\t{t}\t{hints}\t{reason}\n")
        for line in romanization_doubts:
            f.write(line + "\n")
        for line in inflection_lines:
            f.write(line + "\n")
        for line in check_lines:
            f.write(line + "\n")
    os.replace(REVIEW + ".new", REVIEW)


def option(name, default=None):
    """The value after name in the arguments, or default."""
    if name in sys.argv:
        at = sys.argv.index(name) + 1
        if at >= len(sys.argv):
            sys.exit(f"check-vocabulary.py: {name} needs a value")
        return sys.argv[at]
    return default


def main():
    path = option("--wordlist")
    known = wordlist(path) | attested_texts()
    news_path = option("--news", NEWS)
    news = news_words(news_path)
    database = option("--database", default_database())
    forms, forms_why = None, "no built database: build the service or pass --database"
    if database and os.path.exists(database):
        try:
            forms = rule_forms(database, written_stems())
        except sqlite3.Error as e:
            forms_why = f"the database {os.path.normpath(database)} cannot be read: {e}"
    elif database:
        forms_why = f"{os.path.normpath(database)} is not here"
    lists = "lists: tesseract's Pashto word list, CLDR, Pashto gettext catalogs"
    lists += (f", the news word list {os.path.normpath(news_path)}" if news is not None else
              f"; the news word list not used ({os.path.normpath(news_path) if news_path else 'no --news'} is not here)")
    lists += (f"; forms of the database {os.path.normpath(database)}" if forms is not None else
              f"; forms not used ({forms_why})")
    print(lists)
    attestation = Attestation(known, news, forms)
    known = attestation.with_news
    records, errors = read_vocabulary()
    check_romanization(errors, "--missing" in sys.argv)
    for e in errors:
        print(e, file=sys.stderr)

    reasons = {}
    romanization_doubts = []  # lines on a romanization written by hand: kept as they are
    # lines on an inflection (hint "inflection: ..."), an English form ("English form: ...") or a
    # translation's sense a writer is not sure of ("sense: ..."), written by hand: kept too
    inflection_lines = []
    check_reasons = {}
    if os.path.exists(REVIEW):
        for line in open(REVIEW, encoding="utf-8"):
            cols = line.rstrip("\n").split("\t")
            if len(cols) >= 3 and (cols[2].startswith(("inflection:", "English form:", "sense:"))):
                inflection_lines.append(line.rstrip("\n"))
                continue
            if len(cols) >= 3 and cols[2].startswith("romanization"):
                romanization_doubts.append(line.rstrip("\n"))
                continue
            if len(cols) >= 4 and cols[2].startswith("check ") and cols[3]:
                check_reasons[(cols[0].lower(), cols[1], cols[2][6:].split(":")[0])] = cols[3]
                continue
            if len(cols) >= 4 and not line.startswith("#") and cols[3]:
                reasons[(cols[0].lower(), cols[1])] = cols[3]

    folded = {}
    for w in known:
        folded.setdefault(w.translate(FOLD), set()).add(w)
    total = attested = 0
    unattested = []
    by_kind = collections.Counter()
    for number, english, pos, translations in records:
        for t in translations:
            total += 1
            kind = attestation.kind(t)
            if kind:
                attested += 1
                by_kind[kind] += 1
            else:
                unattested.append((english, t, reasons.get((english.lower(), t), "")))
    # Everything that prints comes before the file is written, and the file is written whole under
    # another name and then moved: output cut short (a pipe to head) leaves review.tsv as it was.
    check_lines = run_checks(ROWS, check_reasons)
    if "--no-write" not in sys.argv:
        write_review(unattested, known, folded, romanization_doubts, inflection_lines, check_lines)

    heads = [l.split("\t")[1].strip() for l in open(HEADWORDS, encoding="utf-8") if not l.startswith("#")]
    covered = {english.lower() for _, english, _, _ in records}
    missing = [h for h in heads if h not in covered]
    reviewed = sum(1 for u in unattested if u[2])
    print(f"records: {len(records)}; headwords with a translation: {len(heads) - len(missing)} of {len(heads)}")
    english = {e for _, e, _, _ in records}
    pashto = {t for _, _, _, ts in records for t in ts}
    print(f"headwords: English {len(english)}, Pashto {len(pashto)} (the records' translations)")
    print(f"translations: {total}; attested: {attested} ({100.0 * attested / max(total, 1):.1f} %); "
          f"unattested: {len(unattested)}, of them reviewed by hand: {reviewed}")
    print("attested by: " + ", ".join(f"{label} {by_kind[kind]}" for kind, label in (
        ("lists", "the earlier lists as written"), ("news", "the news word list"),
        ("yeh", "the ی/ي rule"), ("forms", "a form"))))
    if missing:
        print("headwords without a record:", " ".join(missing[:40]), "..." if len(missing) > 40 else "")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
