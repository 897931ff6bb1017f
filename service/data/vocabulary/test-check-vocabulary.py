#!/usr/bin/env python3
# Tests of the romanization check of check-vocabulary.py: the consonants of the script against
# the romanization's, the scheme's letters, and a small folder of records and romanizations.
#
# usage: python3 service/data/vocabulary/test-check-vocabulary.py
import importlib.util
import io
import os
import tempfile
import unittest
from contextlib import redirect_stdout

HERE = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("check_vocabulary", os.path.join(HERE, "check-vocabulary.py"))
cv = importlib.util.module_from_spec(spec)
spec.loader.exec_module(cv)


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


if __name__ == "__main__":
    unittest.main()
