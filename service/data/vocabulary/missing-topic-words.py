#!/usr/bin/env python3
# Which words of the topic lists (topics.txt) have no record in any *-en-ps.tsv of this folder
# (names-en-ps.tsv included: a name is a record the service finds), printed by topic, with each
# topic's count. A headword matches as written, or capitalised where the record capitalises it
# (god, God); never the other way (the month Hut is not a hut).
#
# usage: missing-topic-words.py [TOPICS_TXT]     (default: topics.txt beside this script)
#   exit status 0; 2 when the topic file is malformed (a line that is not "topic<TAB>word").
import glob
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def headwords(folder):
    words = set()
    for path in glob.glob(os.path.join(folder, "*-en-ps.tsv")):
        with open(path, encoding="utf-8") as f:
            for line in f:
                if line.startswith("#") or not line.strip():
                    continue
                words.add(line.split("\t", 1)[0].strip())
    return words


def read_topics(path):
    topics = {}
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if line.startswith("#") or not line.strip():
                continue
            cols = line.split("\t")
            if len(cols) != 2 or not cols[0] or not cols[1]:
                sys.exit(f"{path}:{number}: not a topic<TAB>word line")
            topics.setdefault(cols[0], []).append(cols[1])
    return topics


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "topics.txt")
    known = headwords(HERE)
    total = lacking = 0
    for topic, words in read_topics(path).items():
        missing = [w for w in words if w not in known and w[:1].upper() + w[1:] not in known]
        total += len(words)
        lacking += len(missing)
        print(f"{topic}: {len(missing)} of {len(words)} without a record")
        if missing:
            print("  " + " ".join(missing))
    print(f"all topics: {lacking} of {total} without a record")


if __name__ == "__main__":
    main()
