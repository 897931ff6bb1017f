#!/usr/bin/env bash
# Builds the dictionary database from installed Debian packages (no network):
#   unicode-cldr-core  CLDR locale data, annotations and subdivisions
#   iso-codes and desktop packages  Pashto gettext catalogs
#   tesseract-ocr-pus  the Pashto OCR word list, unpacked with combine_tessdata and dawg2wordlist
#   wordnet-base       WordNet's exception lists (the folder given by --wordnet, default
#                      /usr/share/wordnet): the English forms of the headwords
# and from our own vocabulary (VOCABULARY: the folder of its *-en-ps.tsv files, or one such file), when given,
# with the romanizations of the folder given by --romanization (its *.tsv files) and the Pashto
# forms made from the inflection files of the folder given by --inflection.
# usage: build-database.sh [--romanization DIR] [--wordnet DIR] [--inflection DIR] IMPORTER OUTPUT WORKDIR [VOCABULARY]
set -euo pipefail
romanization_args=()
inflection_args=()
wordnet=/usr/share/wordnet
while [ "${1:-}" = "--romanization" ] || [ "${1:-}" = "--wordnet" ] || [ "${1:-}" = "--inflection" ]; do
    if [ "$1" = "--romanization" ]; then
        romanization_args=(--romanization "$2")
    elif [ "$1" = "--inflection" ]; then
        inflection_args=(--inflection "$2")
    else
        wordnet="$2"
    fi
    shift 2
done
importer="$1"
output="$2"
work="$3"
vocabulary="${4:-}"

rm -rf "$work"
mkdir -p "$work"
wordlist_args=()
traineddata=/usr/share/tesseract-ocr/5/tessdata/pus.traineddata
if [ -r "$traineddata" ] && command -v combine_tessdata >/dev/null && command -v dawg2wordlist >/dev/null; then
    combine_tessdata -u "$traineddata" "$work/pus." >/dev/null
    dawg2wordlist "$work/pus.lstm-unicharset" "$work/pus.lstm-word-dawg" "$work/pus-words.txt" 2>/dev/null
    wordlist_args=(--wordlist "$work/pus-words.txt")
else
    echo "build-database.sh: tesseract-ocr-pus or its tools are missing; building without Pashto spellings" >&2
fi
vocabulary_args=()
if [ -n "$vocabulary" ]; then
    vocabulary_args=(--vocabulary "$vocabulary")
fi
"$importer" build --out "$output" "${wordlist_args[@]}" "${vocabulary_args[@]}" "${romanization_args[@]}" \
    "${inflection_args[@]}" --wordnet "$wordnet"
rm -rf "$work"
