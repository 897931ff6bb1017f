#!/usr/bin/python3
"""Proposes inflection lines (inflection/<part>.tsv) for the Pashto nouns, adjectives and verbs of
record files that have none yet.

    propose-inflection.py                       # print proposals for every *-en-ps.tsv
    propose-inflection.py --write reading-food reading-food-en-ps.tsv
                                                # append them to inflection/reading-food.tsv

Each proposal is made by rule from the word's ending, the record's gender, plural and forms
columns, and what the other records say of the word (an adjective before -ول or -ېدل makes a
verb of two parts: پاکول is پاک کړ in the perfective). Proposals are guesses to be read: mend
them by hand (irregular stems and plurals written out), and add the unsure ones to review.tsv.
A word that already has a line in any inflection file is left alone, so the script can run again
after new records come.
"""
import argparse
import glob
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
INFLECTION = os.path.join(HERE, "inflection")

SEPARABLE = ["پورې", "پرې", "کښې", "را", "در", "ور", "کې", "نن"]
# Stems of loanwords (and a few others) that make verbs of two parts in -ول and -ېدل, though the
# records have them as no adjective: ثبتول is ثبت کړ, ناکامېدل is ناکام شو.
DENOMINAL_STEMS = set("""محسوس استعمال کنټرول تعقیب ختم ترمیم ثبت امتحان ګرفتار انتخاب انځور رسم ظاهر
تکرار استخدام کشف داخل غیب ناکام رد انتقال چاپ حل اکمال بیان وصل ډوب تهدید تشخیص ترتیب تنظیم
ایجاد تسلیم جذب تایید منظور معلوم پېښ رخصت یاد اوچت خوشحال بدل سمبال حساب خرڅ ودان پیل هېر
تولید اعلان مراعات قلف شرم""".split())
# Verbs whose stem is a word of its own but which are simple verbs all the same.
SIMPLE_VERBS = {"اړول", "لټول", "کارول", "چلول", "غږېدل", "غږول", "جنګېدل", "زورول", "نومول", "رنګول"}
# Stems that change in the perfective: خپرول is خپور کړ.
STEM_OF = {"خپرول": "خپور", "قبلول": "قبول", "خپرېدل": "خپور"}
VOWEL_ENDINGS = ("ا", "و", "ي", "ې")


def read_records(paths):
    records = []
    for path in paths:
        for number, line in enumerate(open(path, encoding="utf-8"), 1):
            if line.startswith("#") or not line.strip():
                continue
            cols = line.rstrip("\n").split("\t")
            if len(cols) != 7:
                sys.exit(f"{path}:{number}: {len(cols)} columns, not 7")
            english, pos, pashto, _note, gender, plural, forms = cols
            records.append({
                "english": english, "pos": pos, "pashto": [p.strip() for p in pashto.split("|") if p.strip()],
                "gender": gender.strip(), "plural": [p.strip() for p in plural.split("|") if p.strip()],
                "forms": [p.strip() for p in forms.split("|") if p.strip()],
            })
    return records


def existing_lemmas():
    have = set()
    for path in glob.glob(os.path.join(INFLECTION, "*.tsv")):
        for line in open(path, encoding="utf-8"):
            if line.startswith("#") or not line.strip():
                continue
            cols = line.rstrip("\n").split("\t")
            if len(cols) >= 2:
                have.add((cols[0].strip(), cols[1].strip()))
    return have


def romanizations():
    roman = {}
    for path in sorted(glob.glob(os.path.join(HERE, "romanization", "*.tsv"))):
        for line in open(path, encoding="utf-8"):
            if line.startswith("#") or "\t" not in line:
                continue
            pashto, r = line.rstrip("\n").split("\t")[:2]
            roman.setdefault(pashto.strip(), r.strip())
    return roman


def consonant_yeh(word):
    """ی after ا or و is the consonant y (لوی, چای), not the ending -ay."""
    return word.endswith("ی") and len(word) > 1 and word[-2] in "اوي"


def stressed_ay(word, roman):
    r = roman.get(word, "")
    return r.endswith("áy")


def propose_noun(word, gender, plurals, roman, plural_headword):
    """(class, items, note) for a noun, or None."""
    items = []
    stem_a = word[:-1] if word.endswith("ه") else word
    if gender == "m":
        if word.endswith("ی") and not consonant_yeh(word):
            # agent nouns in -ونکی are stressed before the ending, and so are most nouns of people
            # (ملګری); without a romanization to say, the rest are taken as stressed (سړی)
            unstressed = word.endswith("ونکی") or (roman.get(word) and not stressed_ay(word, roman))
            cls = "m-ay-u" if unstressed else "m-ay-s"
            regular = [word[:-1] + "ي"]
        elif word.endswith(VOWEL_ENDINGS[:2]) and not word.endswith("او"):
            cls, regular = "m-gan", [word + "ګان"]
        elif plural_headword and not plurals and (word.endswith("ي") or word.endswith(("ات", "ان"))):
            return "m-pl", []
        elif word.endswith("ي"):
            cls, regular = "m-yan", [word[:-1] + "یان"]
        elif word.endswith("او"):
            cls, regular = "m-c", [word + "ونه"]
        else:
            cls, regular = "m-c", [stem_a + "ونه"]
        if plurals:
            p = plurals[0]
            if p == stem_a + "ونه" or p == word + "ونه":
                cls, regular = "m-c", [p]
            elif p == word + "ان":
                cls, regular = "m-an", [p]
            elif p == word + "ګان":
                cls, regular = "m-gan", [p]
            elif p == word + "یان" or p == word[:-1] + "یان":
                cls, regular = "m-yan", [p]
            elif cls.startswith("m-ay") and p == word[:-1] + "ي":
                pass
            else:
                cls = "m-irr"
            if plurals != regular:
                items = ["pl=" + q for q in plurals]
        return cls, items
    if gender == "f":
        if word.endswith("ه"):
            cls, regular = "f-a", [word[:-1] + "ې"]
        elif word.endswith("ۍ"):
            cls, regular = "f-ay", [word]
        elif word.endswith("ې") and plural_headword:
            return "f-pl", []
        elif word.endswith("ې"):
            # a singular in -ې (ملګرې, ناوې): the plural as written, -و in the oblique
            return "f-irr", ["pl=" + word]
        elif word.endswith(VOWEL_ENDINGS + ("ی",)):
            cls, regular = "f-v", [word + "ګانې"]
        else:
            cls, regular = "f-c", [word + "ې"]
        if plurals and plurals != regular:
            items = ["pl=" + q for q in plurals]
            if not any(q in regular for q in plurals) and cls in ("f-a", "f-c"):
                cls = "f-irr"
        return cls, items
    return None


def propose_adjective(word, forms, roman):
    if " " in word:
        return None
    ay_forms = word.endswith("ی") and any(f in (word[:-1] + "ې", word[:-1] + "ي", word[:-1] + "ۍ") for f in forms)
    if word.endswith("ی") and (ay_forms or not consonant_yeh(word)):
        if any(f.endswith("ۍ") for f in forms) or stressed_ay(word, roman):
            return "a-ay-s", []
        return "a-ay-u", []
    if word.endswith(("ه",) + VOWEL_ENDINGS):
        return "a-inv", []
    feminine = [f for f in forms if f.endswith("ه")]
    if feminine and feminine[0] != word + "ه":
        return "a-ch", ["f=" + feminine[0]]
    return "a-c", []


def propose_verb(word, adjectives, verbs):
    """(class, items) for a verb, or None when it is no infinitive."""
    words = word.split()
    if not words or not words[-1].endswith("ل") or len(words) > 3:
        return None
    if len(words) > 1:
        head, last = " ".join(words[:-1]), words[-1]
        if last == "کول" and head in adjectives:
            return "v-kaw", []
        if last == "کېدل":
            return "v-ked", []
        return "v-phr", []
    if word in STEM_OF:
        return ("v-kaw" if word.endswith("ول") else "v-ked"), ["stem=" + STEM_OF[word]]
    if word in SIMPLE_VERBS:
        return "v", []
    if word.endswith("ول") and len(word) > 3 and (word[:-2] in adjectives or word[:-2] in DENOMINAL_STEMS):
        return "v-kaw", []
    if word.endswith("ېدل") and len(word) > 4:
        stem = word[:-3]
        if stem in adjectives or stem in DENOMINAL_STEMS:
            return "v-ked", []
        if stem + "ه" in adjectives:
            return "v-ked", ["stem=" + stem + "ه"]
    for prefix in SEPARABLE:
        rest = word[len(prefix):]
        if word.startswith(prefix) and rest in verbs and len(rest) > 2:
            return "v-sep", ["prefix=" + prefix, "base=" + rest]
    # را- is always the prefix (ور- and در- begin other verbs too: ورانول, درول)
    if word.startswith("را") and len(word) > 4:
        return "v-sep", ["prefix=را/raa"]
    return "v", []


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--write", metavar="PART", help="append the proposals to inflection/PART.tsv")
    ap.add_argument("records", nargs="*", help="record files (default: every *-en-ps.tsv here)")
    args = ap.parse_args()
    paths = args.records or sorted(glob.glob(os.path.join(HERE, "*-en-ps.tsv")))
    paths = [p if os.path.exists(p) else os.path.join(HERE, p) for p in paths]
    # The words the other records use, to tell an adjective before -ول from a bare root.
    every = read_records(sorted(glob.glob(os.path.join(HERE, "*-en-ps.tsv"))))
    records = read_records(paths)
    adjectives = {t for r in every if r["pos"] in ("adj", "adv") for t in r["pashto"]}
    verbs = {t for r in every if r["pos"] == "v" for t in r["pashto"]}
    have = existing_lemmas()
    roman = romanizations()

    out = []
    seen = set(have)
    nouns = {}
    for r in records:
        if r["pos"] != "n":
            continue
        for i, t in enumerate(r["pashto"]):
            if " " in t:
                continue
            gender = r["gender"] if i == 0 else ""
            plurals = r["plural"] if i == 0 else []
            english = r["english"]
            plural_headword = english.endswith("s") and not english.endswith(("ss", "us", "is"))
            if not gender:
                if t.endswith("ۍ") or (t.endswith("ه") and i > 0):
                    gender = "f"
                elif i == 0 and plural_headword:
                    # a plural with no gender given: used in the plural (اسناد, پایلې)
                    gender = "f" if t.endswith(("ې", "ه")) else "m"
                else:
                    continue
            entry = nouns.setdefault(t, [gender, [], plural_headword])
            for p in plurals:
                # a record's plural belongs to its first translation; one of another word is left out
                if p not in entry[1] and p[:2] == t[:2]:
                    entry[1].append(p)
    for t, (gender, plurals, plural_headword) in nouns.items():
        if (t, "n") in seen or t.endswith("ل") and t in verbs:
            continue
        proposal = propose_noun(t, gender, plurals, roman, plural_headword)
        if proposal:
            seen.add((t, "n"))
            out.append((t, "n") + proposal)
    # an adjective's forms, from every record that has it first
    adjective_forms = {}
    for r in every:
        if r["pos"] == "adj" and r["pashto"]:
            adjective_forms.setdefault(r["pashto"][0], []).extend(r["forms"])
    for r in records:
        if r["pos"] != "adj":
            continue
        for t in r["pashto"]:
            if (t, "adj") in seen:
                continue
            proposal = propose_adjective(t, adjective_forms.get(t, []), roman)
            if proposal:
                seen.add((t, "adj"))
                out.append((t, "adj") + proposal)
    pending = []
    for r in records:
        if r["pos"] != "v":
            continue
        for t in r["pashto"]:
            pending.append(t)
            # a compound needs the verb it ends in
            if " " in t:
                pending.append(t.split()[-1])
    for t in pending:
        if (t, "v") in seen:
            continue
        proposal = propose_verb(t, adjectives, verbs)
        if proposal:
            seen.add((t, "v"))
            out.append((t, "v") + proposal)

    # lines of words that no record has any more (mended records), to be removed by hand
    in_records = {t for r in every for t in r["pashto"]} | {t.split()[-1] for r in every for t in r["pashto"]}
    stale = sorted(w for w, pos in have if w not in in_records)
    if stale:
        print(f"# {len(stale)} inflection lines for words no record has: {' '.join(stale)}", file=sys.stderr)

    lines = [f"{w}\t{pos}\t{cls}\t{'|'.join(items)}\t" for w, pos, cls, items in out]
    if args.write:
        path = os.path.join(INFLECTION, args.write + ".tsv")
        new = not os.path.exists(path)
        with open(path, "a", encoding="utf-8") as f:
            if new:
                f.write("# pashto\tpos\tclass\tstems\tnote\n")
            f.write(f"# proposed by propose-inflection.py from {', '.join(os.path.basename(p) for p in paths)}; "
                    "read again by hand\n")
            for line in lines:
                f.write(line + "\n")
        print(f"{len(lines)} lines appended to {os.path.relpath(path, HERE)}")
    else:
        for line in lines:
            print(line)
        print(f"# {len(lines)} proposals", file=sys.stderr)


if __name__ == "__main__":
    main()
