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
                f.write("اوبه\toobə́\textra\n")  # three columns: an error
            saved = cv.HERE, cv.ROMANIZATION
            cv.HERE, cv.ROMANIZATION = folder, os.path.join(folder, "romanization")
            try:
                errors, out = [], io.StringIO()
                with redirect_stdout(out):
                    disagreements = cv.check_romanization(errors, list_missing=True)
            finally:
                cv.HERE, cv.ROMANIZATION = saved
        self.assertEqual(disagreements, 1)
        self.assertEqual(len(errors), 2, errors)
        self.assertTrue(any("کور" in e and "'kur'" in e for e in errors), errors)
        self.assertTrue(any("two columns" in e for e in errors), errors)
        text = out.getvalue()
        self.assertIn("records' spellings: 4, without a romanization: 1", text)
        self.assertIn("no romanization: کورونه", text)
        self.assertIn("consonants disagree: ښځې", text)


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
