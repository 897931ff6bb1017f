#!/usr/bin/env python3
# Which of the most frequent Pashto words of a word-frequency list the real dictionary service does
# not find: the list from which the Pashto lemmas still needed are chosen by hand (news-NN batches).
# It starts the built dorvanik-service on a free 127.0.0.1 port (stopped by its PID at the end),
# looks each word up from Pashto, and prints the words not found, most frequent first, each with a
# hint: a headword of our own vocabulary it may be a form of (a plural, an oblique, a verb form with
# و, را or ور before it, a word with د glued on), found by stripping the common endings and
# prefixes and looking the rest up. The hint is a guess to read, not a finding: Dari words, page
# noise and names (which go to names-en-ps.tsv) are told apart by hand.
#
# usage: missing-news-words.py FREQUENCY_TSV [COUNT]     (COUNT: how many of the first words; 6000)
#   FREQUENCY_TSV: "word<TAB>count" lines, most frequent first, "#" comments. The list is not part of
#   the repository; only the lemmas chosen with it are (as records).
#   DORVANIK_SERVICE_BIN=... or DORVANIK_BUILD=... name the service as for bench/vocabulary/run.
import importlib.machinery
import importlib.util
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
_loader = importlib.machinery.SourceFileLoader("bench", os.path.join(ROOT, "bench", "vocabulary", "run"))
_spec = importlib.util.spec_from_loader("bench", _loader)
bench = importlib.util.module_from_spec(_spec)
_loader.exec_module(bench)

ENDINGS = ["ګانو", "ګانې", "ګان", "ونو", "ونه", "انو", "ان", "یانو", "ې", "ي", "ۍ", "و", "ه", "ی"]
RESTORE = ["", "ه", "ی", "ي", "ل", "ول", "ېدل", "ۍ"]
PREFIXES = ["د", "و", "نه", "را", "در", "ور", "په", "او"]
LOOK_ALIKE = str.maketrans({"ك": "ک", "ى": "ی", "گ": "ګ", "ئ": "ی"})


def candidates(word):
    """Headwords the word may be a form of, the likeliest first."""
    out = []
    for w in dict.fromkeys((word, word.translate(LOOK_ALIKE))):
        bases = [w] + [w[len(p):] for p in PREFIXES if w.startswith(p) and len(w) - len(p) >= 2]
        for base in bases:
            if base != word:
                out.append(base)
            for ending in ENDINGS:
                if base.endswith(ending) and len(base) - len(ending) >= 2:
                    out += [base[: -len(ending)] + r for r in RESTORE]
    return [c for c in dict.fromkeys(out) if c != word]


def main():
    path = sys.argv[1]
    count = int(sys.argv[2]) if len(sys.argv) > 2 else 6000
    with open(path, encoding="utf-8") as f:
        words = [l.split("\t")[0].strip() for l in f if l.strip() and not l.startswith("#")][:count]
    port = bench.free_port()
    empty = tempfile.mkdtemp(prefix="dorvanik-no-dictionaries-")  # no user dictionaries
    process = subprocess.Popen([bench.service_binary(), "--listen", f"127.0.0.1:{port}", "--cache-pages", "0",
                                "--dictionaries", empty], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        bench.wait_listening(port, process)
        client = bench.Client(port)
        ours = {}

        def our_headword(word):
            if word not in ours:
                page = client.lookup(word, "PashtoToEnglish")
                ours[word] = bench.hit(page) and "Dorvanik" in page
            return ours[word]

        missing = []
        for rank, word in enumerate(words, start=1):
            if bench.hit(client.lookup(word, "PashtoToEnglish")):
                continue
            hint = next((c for c in candidates(word) if our_headword(c)), "")
            missing.append((rank, word, hint))
    finally:
        process.terminate()
        process.wait()
        os.rmdir(empty)
    print(f"# of the first {len(words)} words, {len(missing)} not found; rank, word, a headword it may be a form of")
    for rank, word, hint in missing:
        print(f"{rank}\t{word}\t{hint}")


if __name__ == "__main__":
    main()
