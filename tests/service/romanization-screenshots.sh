#!/usr/bin/env bash
# Screenshots of result pages with romanizations, taken by headless chromium from the real
# dorvanik-service on a free loopback port: English → Pashto for "woman" and "house" (each Pashto
# translation with its romanization), Pashto → English for ښځه and for "khaza" typed in Latin
# letters, at 900 px wide, and "water" at 300 px, the width of the copied-word bubble. They land in
# OUTDIR for a person to look at; the test fails when the service does not start, a page is not a
# hit or has no romanization, or a picture is not made.
#   usage: romanization-screenshots.sh SERVICE DATABASE OUTDIR
source "$(dirname "$0")/page-screenshots.sh"
page_screenshots_start "$@"
search() { echo "/dorvanik/searchDesktop.php?word=$1&lang=$2&code=1234"; }
romanized='<span class="romanization" lang="ps-Latn" dir="ltr">'
shoot romanization-en-ps-woman "$(search woman EnglishToPashto)" 900 700 "$romanized"
shoot romanization-en-ps-house "$(search house EnglishToPashto)" 900 900 "$romanized"
shoot romanization-ps-en-xədza "$(search %DA%9A%DA%81%D9%87 PashtoToEnglish)" 900 900 "$romanized"
shoot romanization-ps-en-latin-khaza "$(search khaza PashtoToEnglish)" 900 900 "$romanized"
shoot romanization-en-ps-water-narrow "$(search water EnglishToPashto)" 300 500 "$romanized"
exit "$status"
