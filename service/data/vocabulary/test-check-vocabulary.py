#!/usr/bin/env python3
# Tests of check-vocabulary.py: its checks of what a record says, on small sets of records, and
# its romanization check: the consonants of the script against
# the romanization's, the scheme's letters, and a small folder of records and romanizations.
#
# usage: python3 service/data/vocabulary/test-check-vocabulary.py
import importlib.machinery
import io
import os
import shutil
import sqlite3
import sys
import tempfile
import types
import unittest
from contextlib import redirect_stdout
from unittest import mock

HERE = os.path.dirname(os.path.abspath(__file__))
loader = importlib.machinery.SourceFileLoader("check_vocabulary", os.path.join(HERE, "check-vocabulary.py"))
cv = types.ModuleType(loader.name)
cv.__file__ = loader.path
loader.exec_module(cv)


def check_romanization_in(folder):
    """The checker's romanization check run on the records and romanization/ of another folder:
    its errors, what it printed and its count of disagreeing consonants."""
    saved = cv.HERE, cv.ROMANIZATION
    cv.HERE, cv.ROMANIZATION = folder, os.path.join(folder, "romanization")
    try:
        errors, out = [], io.StringIO()
        with redirect_stdout(out):
            disagreements = cv.check_romanization(errors, list_missing=True)
    finally:
        cv.HERE, cv.ROMANIZATION = saved
    return errors, out.getvalue(), disagreements


class Skeleton(unittest.TestCase):
    CASES = [
        # pashto, roman, agrees
        ("ښځه", "x̌ədzá", True),
        ("ښځه", "shədzá", False),  # ښ is x̌, never sh
        ("ښځه", "x̌ədá", False),  # ځ lost
        ("سړی", "saṛáy", True),
        ("سړی", "saráy", False),  # ړ is ṛ
        ("کور", "kol", False),
        ("اوبه", "oobə́", True),  # vowel letters give nothing
        ("ویل", "wayə́l", True),  # و and ی give w and y
        ("خوشحاله", "khoshháala", True),  # ش then ح: sh + h, not a second sh
        ("څلور", "tsalór", True),
        ("څلور", "chalór", False),
        ("احتمالاً", "ihtimaalán", True),  # the n of اً
        ("پنبه", "pámba", True),  # ن before ب said m
        ("جدي", "jiddí", True),  # a doubled consonant the script does not show
        ("اول", "awwál", True),
        ("نژدې", "nəǵdé", False),  # ژ is zh
        ("ښه راغلاست", "x̌a raaghláast", True),
        ("ښه راغلاست", "x̌araaghláast", False),  # blanks where the script has them
        ("د ... ملکیت", "də ... mulkiyát", True),
    ]

    def test_cases(self):
        for pashto, roman, agrees in self.CASES:
            with self.subTest(pashto=pashto, roman=roman):
                self.assertEqual(cv.skeleton_agrees(pashto, roman), agrees)


class Letters(unittest.TestCase):
    CASES = [
        ("x̌ədzá", True),
        ("kawə́l", True),
        ("Kaabúl", True),  # a name is capitalised
        ("də ... mulkiyát", True),
        ("ma'náa", True),
        ("káwə́l", False),  # two stresses in a word
        ("viḍiyó", False),  # no v in the scheme
        ("cat", False),  # c only in ch
        ("xor", False),  # x only as x̌
        ("pax̌tó ", False),  # an empty word: a trailing blank
    ]

    def test_cases(self):
        for roman, ok in self.CASES:
            with self.subTest(roman=roman):
                self.assertEqual(cv.roman_letters_ok(roman), ok)


class Folder(unittest.TestCase):
    def test_missing_conflicting_and_disagreeing(self):
        with tempfile.TemporaryDirectory() as folder:
            os.mkdir(os.path.join(folder, "romanization"))
            with open(os.path.join(folder, "core-en-ps.tsv"), "w", encoding="utf-8") as f:
                f.write("# english\tpos\tpashto\tnote\tgender\tplural\tforms\n")
                f.write("woman\tn\tښځه\t\tf\tښځې\t\n")
                f.write("house\tn\tکور\t\tm\tکورونه\t\n")
            with open(os.path.join(folder, "romanization", "core.tsv"), "w", encoding="utf-8") as f:
                f.write("# pashto\troman\n")
                f.write("ښځه\tx̌ədzá\n")
                f.write("ښځې\tshədzé\n")  # consonants disagree: listed, no error
                f.write("کور\tkor\n")
            with open(os.path.join(folder, "romanization", "reading.tsv"), "w", encoding="utf-8") as f:
                f.write("کور\tkur\n")  # another romanization of a spelling: an error
                f.write("اوبه\toobə́\textra\n")  # a third column naming no record: an error
            errors, out, disagreements = check_romanization_in(folder)
        self.assertEqual(disagreements, 1)
        self.assertEqual(len(errors), 2, errors)
        self.assertTrue(any("کور" in e and "'kur'" in e for e in errors), errors)
        self.assertTrue(any("no record 'extra'" in e for e in errors), errors)
        text = out
        self.assertIn("records' spellings: 4, without a romanization: 1", text)
        self.assertIn("no romanization: کورونه", text)
        self.assertIn("consonants disagree: ښځې", text)


class RecordColumn(unittest.TestCase):
    """The third column of a romanization line names the record a spelling of two words belongs to;
    names.tsv's lines belong to the names' records only."""

    RECORDS = {
        "core-en-ps.tsv": "mullah\tn\tملا\t\tm\tملایان\t\nwaist\tn\tملا\t\tf\t\t\n",
        "names-en-ps.tsv": "Khan\tn\tخان\ta title\tm\t\t\n",
        "reading-en-ps.tsv": "nobleman\tn\tخان\t\tm\t\t\n",
    }
    ROMANIZATION = {
        "core.tsv": "ملا\tmulláa\nملا\tmlaa\twaist n\nملایان\tmullaayáan\n",
        "names.tsv": "خان\tKhaan\n",
        "reading.tsv": "خان\tkhaan\n",
    }
    CASES = [
        # name, {file: text added or None to empty it}, error expected (a part of it), missing, disagreeing
        ("as written", {}, None, 0, 0),
        ("the same line again", {"core.tsv": "ملا\tmlaa\twaist\n"}, None, 0, 0),
        ("a record's two romanizations", {"core.tsv": "ملا\tmláa\twaist n\n"}, "is 'mláa' here", 0, 0),
        ("no such record", {"core.tsv": "ملا\tmlaa\tbelt\n"}, "no record 'belt'", 0, 0),
        ("the record in another part of speech", {"core.tsv": "ملا\tmlaa\twaist v\n"}, "no record 'waist v'", 0, 0),
        ("a name's line naming a common word", {"names.tsv": "خان\tKhaan\tnobleman\n"},
         "no record 'nobleman' of names-en-ps.tsv", 0, 0),
        ("a common line naming a name", {"reading.tsv": "خان\tKhaan\tKhan\n"}, "no record 'Khan' of the records", 0, 0),
        ("Pashto in the record column", {"core.tsv": "ملا\tmlaa\tملا\n"}, "names no English headword", 0, 0),
        ("four columns", {"core.tsv": "ملا\tmlaa\twaist\tf\n"}, "or three with the record", 0, 0),
        ("a common word with only the name's", {"reading.tsv": None}, None, 1, 0),
        ("a name with only the common word's", {"names.tsv": None}, None, 0, 0),
        ("the consonants of a record's line", {"core.tsv": "ملا\tmraa\tmullah\n"}, None, 0, 1),
    ]

    def run_check(self, changes):
        with tempfile.TemporaryDirectory() as folder:
            os.mkdir(os.path.join(folder, "romanization"))
            for name, text in self.RECORDS.items():
                with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                    f.write(text)
            for name, text in self.ROMANIZATION.items():
                with open(os.path.join(folder, "romanization", name), "w", encoding="utf-8") as f:
                    f.write("" if name in changes and changes[name] is None else text + changes.get(name, ""))
            return check_romanization_in(folder)

    def test_cases(self):
        for name, changes, error, missing, disagreeing in self.CASES:
            with self.subTest(name):
                errors, text, disagreements = self.run_check(changes)
                if error is None:
                    self.assertEqual(errors, [])
                else:
                    self.assertEqual(len(errors), 1, errors)
                    self.assertIn(error, errors[0])
                self.assertIn(f"without a romanization: {missing};", text)
                self.assertEqual(disagreements, disagreeing, text)


def row(english, pos, pashto, plural="", forms="", number=1):
    return cv.Row("test-en-ps.tsv", number, english, pos, pashto.split("|"), "",
                  [w for w in plural.split("|") if w], [w for w in forms.split("|") if w])


class RecordChecks(unittest.TestCase):
    """Each check of what a record says, on a small set of records: what it finds, what it leaves."""

    def findings(self, check, rows):
        return sorted((r.english, pashto) for r, pashto, _ in check(rows))

    def test_inflected_translations(self):
        rows = [
            row("coin", "n", "سکه|سکې", plural="سکې"),  # its own plural as a translation
            row("lung", "n", "سږی", plural="سږي"),
            row("breath", "n", "ساه|سږي"),  # another record's plural
            row("current", "adj", "اوسنی|روان|اوسنۍ"),  # the feminine of its masculine
            row("near", "adj", "نږدې"),  # ends in ې, but no نږدی: a word of its own
            row("man", "n", "سړی", plural="سړي"),
            row("cold", "adj", "سوړ|سړي"),  # a plural that is also some record's first word stays out
            row("people", "n", "سړي|خلک"),
        ]
        self.assertEqual(self.findings(cv.find_inflected_translations, rows),
                         [("breath", "سږي"), ("coin", "سکې"), ("current", "اوسنۍ")])

    def test_verbs_not_infinitive(self):
        rows = [
            row("eat", "v", "خوړل"),
            row("help", "v", "مرسته کول"),  # a compound ending in an infinitive
            row("die", "v", "مړ کېدل|مرګ"),  # a noun
            row("see", "v", "لیدل"),
            row("notice", "v", "پام کول|ولیدل"),  # و + an infinitive of the records: a past form
            row("kill", "v", "وژل"),  # begins with و, but ژل is no infinitive here
            row("must", "v", "باید"),  # an auxiliary: left out
            row("death", "n", "مرګ"),  # not a verb
        ]
        self.assertEqual(self.findings(cv.find_verbs_not_infinitive, rows),
                         [("die", "مرګ"), ("notice", "ولیدل")])

    def test_plurals_of_another_word(self):
        rows = [
            row("woman", "n", "ښځه", plural="ښځې"),
            row("year", "n", "کال", plural="کلونه|کاله"),  # a vowel that changes
            row("law", "n", "قانون", plural="قوانین"),
            row("brother", "n", "ورور", plural="وروڼه"),
            row("wife", "n", "ښځه|مېرمن", plural="مېرمنې"),  # the plural of the second word
            row("girl", "n", "نجلۍ|جینۍ", plural="نجونې|جینکۍ"),
        ]
        self.assertEqual(self.findings(cv.find_plurals_of_another_word, rows),
                         [("girl", "جینکۍ"), ("wife", "مېرمنې")])

    def test_dari_words(self):
        rows = [
            row("mount", "n", "غر|کوه"),
            row("river", "n", "سیند|رود"),
            row("restaurant", "n", "رستورانت|ډوډۍ خانه"),  # a compound's last part is Pashto too
            row("water", "n", "اوبه"),
        ]
        self.assertEqual(self.findings(cv.find_dari_words, rows), [("mount", "کوه"), ("river", "رود")])

    def test_reasons_kept_and_counted(self):
        rows = [row("mount", "n", "غر|کوه"), row("river", "n", "سیند|رود")]
        out = io.StringIO()
        with redirect_stdout(out):
            lines = cv.run_checks(rows, {("river", "رود", "Dari word"): "read again: kept"})
        dari = [l for l in lines if "check Dari word" in l]
        self.assertEqual(len(dari), 2)
        self.assertTrue(any(l.startswith("river\tرود\t") and l.endswith("\tread again: kept") for l in dari), dari)
        self.assertTrue(any(l.startswith("mount\tکوه\t") and l.endswith("\t") for l in dari), dari)
        self.assertIn("Dari word: 2 (1 not yet read again)", out.getvalue())


class Attestation(unittest.TestCase):
    """What attests a translation beyond the lists as written: the news list, the ی/ي rule, forms."""

    KNOWN = {"کور", "ښه", "سړي", "کوډلې", "کړ"}
    NEWS = {"ښکيلول", "زيات", "لاره"}
    FORMS = {
        "کوډله": {"کوډلې", "کوډلو"},  # a noun the lists have only in its plural
        "اعلانول": {"اعلان کړ"},  # a verb of one word, its perfective in two
        "زړول": {"زړوي"},  # no form of it in the lists
    }
    CASES = [
        # translation, kind that attests it (None: unattested)
        ("کور", "lists"),
        ("ښه کور", "lists"),  # word by word
        ("لاره", "news"),
        ("زيات", "news"),
        ("زیات", "yeh"),  # ی for the list's ي inside the word
        ("ښکیلول", "yeh"),
        ("ښه زیات", "yeh"),  # the rule word by word
        ("سړی", None),  # at the end ی and ي are different endings: never the rule
        ("کوډله", "forms"),
        ("ښه کوډله", "forms"),  # a word of a phrase attested by its form
        ("اعلانول", None),  # a form of two words does not attest a word of one
        ("زړول", None),
        ("کتاب", None),
    ]

    def test_cases(self):
        attestation = cv.Attestation(self.KNOWN, self.NEWS, self.FORMS)
        for text, kind in self.CASES:
            with self.subTest(text=text):
                self.assertEqual(attestation.kind(text), kind)

    def test_without_the_news_list_or_forms(self):
        attestation = cv.Attestation(self.KNOWN)
        self.assertEqual([attestation.kind(t) for t in ("کور", "لاره", "کوډله", "سړی")],
                         ["lists", None, None, None])

    def test_news_list(self):
        with tempfile.TemporaryDirectory() as work:
            path = os.path.join(work, "news.tsv")
            with open(path, "w", encoding="utf-8") as f:
                f.write("# word\tcount\nد\t100\nکور\t7\nwww\t3\nکو\u0631\u0651\t2\n")
            self.assertEqual(cv.news_words(path), {"د", "کور", "کو\u0631\u0651"})
            self.assertIsNone(cv.news_words(os.path.join(work, "absent.tsv")))

    def test_a_machine_without_the_news_list_or_a_database_says_so(self):
        with tempfile.TemporaryDirectory() as work:
            words = os.path.join(work, "words.txt")
            with open(words, "w", encoding="utf-8") as f:
                f.write("اوبه\n")
            out = io.StringIO()
            with mock.patch.object(cv, "ROWS", []), redirect_stdout(out), mock.patch.object(sys, "argv", [
                    "check-vocabulary.py", "--wordlist", words, "--news", os.path.join(work, "news.tsv"),
                    "--database", os.path.join(work, "none.sqlite"), "--no-write"]):
                cv.main()
        text = out.getvalue()
        self.assertIn("the news word list not used", text)
        self.assertIn("forms not used (", text)
        self.assertIn("none.sqlite is not here", text)
        self.assertRegex(text, r"attested by: the earlier lists as written \d+, the news word list 0, "
                               r"the ی/ي rule \d+, a form 0")

    def test_a_database_that_cannot_be_read_is_named(self):
        with tempfile.TemporaryDirectory() as work:
            words, database = os.path.join(work, "words.txt"), os.path.join(work, "old.sqlite")
            open(words, "w", encoding="utf-8").close()
            sqlite3.connect(database).execute("CREATE TABLE meta(key TEXT)").connection.close()
            out = io.StringIO()
            with mock.patch.object(cv, "ROWS", []), redirect_stdout(out), mock.patch.object(sys, "argv", [
                    "check-vocabulary.py", "--wordlist", words, "--database", database, "--no-write"]):
                cv.main()
        self.assertRegex(out.getvalue(), r"forms not used \(the database .*old\.sqlite cannot be read: no such table: form\)")

    def test_rule_forms_leave_out_what_a_hand_wrote(self):
        with tempfile.TemporaryDirectory() as work:
            database = os.path.join(work, "forms.sqlite")
            connection = sqlite3.connect(database)
            connection.execute("CREATE TABLE form(lang TEXT, headword TEXT, form TEXT, description TEXT, "
                               "inflection_table TEXT)")
            connection.executemany("INSERT INTO form VALUES (?, ?, ?, ?, ?)", [
                ("ps", "کور", "کور", "singular, direct case", "Noun"),  # the headword itself
                ("ps", "کور", "کورونه", "plural", "Noun"),
                ("ps", "کور", "کورونه", "plural", ""),  # a record's plural beside the rule's
                ("ps", "ښځه", "ښځې", "plural", ""),  # a record's plural alone
                ("ps", "سړی", "سړیه", "inflected form", ""),  # a record's form
                ("ps", "ورور", "ورونه", "plural", "Noun"),  # written out in an inflection line
                ("ps", "ورور", "ورونو", "plural, oblique case", "Noun"),
                ("ps", "کال", "کلو", "plural, oblique case", "Noun"),  # two headwords' form
                ("ps", "کله", "کلو", "plural, oblique case", "Noun"),
                ("ps", "لیکل", "و لیکل", "perfective past", ""),  # a variant the rules make
                ("ps", "غوز", "غوزه", "singular, after له or تر (ablative)", ""),  # spelt as a feminine word
                ("ps", "رسېدل", "رسېږي", "present", ""),
                ("ps", "رسېدل", "رسیږي", "present", ""),  # ی for ې beside it: left out
                ("ps", "رسېدل", "رسېدونکې", "agent noun", "Participles"),  # the feminine, ې at the end
                ("ps", "رسېدل", "رسېدونکی", "agent noun", "Participles"),  # and the masculine: both kept
                ("en", "house", "houses", "plural", ""),
            ])
            connection.commit()
            connection.close()
            forms = cv.rule_forms(database, {"ورونه"})
        self.assertEqual(dict(forms), {"کور": {"کورونه"}, "ورور": {"ورونو"}, "لیکل": {"و لیکل"},
                                       "رسېدل": {"رسېږي", "رسېدونکې", "رسېدونکی"}})



class CutOutput(io.StringIO):
    """Standard output that a reader closes early, as head does: writing the counts fails."""

    def write(self, s):
        if s.startswith("checks:"):
            raise BrokenPipeError
        return super().write(s)


class ReviewFile(unittest.TestCase):
    def test_output_cut_short_leaves_the_file_as_it_was(self):
        # The checker runs on the records with a copy of review.tsv: its hand-written reasons of
        # the checks' findings come last in the file and must survive a reader that stops early.
        with tempfile.TemporaryDirectory() as work:
            review = os.path.join(work, "review.tsv")
            shutil.copy(cv.REVIEW, review)
            words = os.path.join(work, "words.txt")
            open(words, "w", encoding="utf-8").close()
            before = open(review, encoding="utf-8").read()
            with mock.patch.object(cv, "REVIEW", review), mock.patch.object(cv, "ROWS", []), \
                    mock.patch.object(sys, "argv", ["check-vocabulary.py", "--wordlist", words]), \
                    redirect_stdout(CutOutput()), self.assertRaises(BrokenPipeError):
                cv.main()
            self.assertEqual(open(review, encoding="utf-8").read(), before)
            self.assertFalse(os.path.exists(review + ".new"))


if __name__ == "__main__":
    unittest.main()
