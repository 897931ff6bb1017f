#!/usr/bin/env python3
"""Converts a dictd dictionary (.index and .dict.dz) into a StarDict one (.ifo, .idx, .dict) that
the desktop dictionaries of the benchmark read. Entries of the same headword become one article.

    dictd_to_stardict.py /usr/share/dictd/freedict-eng-deu OUTPUT_FOLDER BOOKNAME
"""
import gzip
import os
import struct
import sys

B64 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"


def b64_number(text):
    value = 0
    for c in text:
        value = value * 64 + B64.index(c)
    return value


def ascii_fold(word):
    # StarDict orders its index by g_ascii_strcasecmp, then by the bytes.
    return bytes(b + 32 if 65 <= b <= 90 else b for b in word)


def main():
    source, folder, bookname = sys.argv[1], sys.argv[2], sys.argv[3]
    with gzip.open(source + ".dict.dz", "rb") as f:
        data = f.read()
    articles = {}
    with open(source + ".index", "rb") as f:
        for line in f:
            fields = line.rstrip(b"\n").split(b"\t")
            if len(fields) < 3 or not fields[0] or fields[0].startswith(b"00-database") \
                    or fields[0].startswith(b"00database"):
                continue
            start, length = b64_number(fields[1].decode()), b64_number(fields[2].decode())
            text = data[start:start + length].strip()
            articles.setdefault(fields[0], []).append(text)
    words = sorted(articles, key=lambda w: (ascii_fold(w), w))
    os.makedirs(folder, exist_ok=True)
    name = os.path.join(folder, os.path.basename(source))
    index = bytearray()
    with open(name + ".dict", "wb") as out:
        offset = 0
        for word in words:
            article = b"\n\n".join(articles[word])
            out.write(article)
            index += word + b"\0" + struct.pack(">II", offset, len(article))
            offset += len(article)
    with open(name + ".idx", "wb") as out:
        out.write(index)
    with open(name + ".ifo", "w", encoding="utf-8") as out:
        out.write("StarDict's dict ifo file\nversion=2.4.2\n")
        out.write(f"wordcount={len(words)}\nidxfilesize={len(index)}\n")
        out.write(f"bookname={bookname}\nsametypesequence=m\n")
    print(len(words))


if __name__ == "__main__":
    main()
