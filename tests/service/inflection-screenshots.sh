#!/usr/bin/env bash
# Screenshots of the from-Pashto entry pages of کور (a noun), لوی (an adjective) and کول (a verb)
# with their inflection tables, taken by headless chromium from the real dorvanik-service on a
# free loopback port: each at 900 px wide, and کور again at 300 px, the width of the copied-word
# bubble, where a table shows its first row only. They land in OUTDIR for a person to look at;
# the test fails when the service does not start, a page is not a hit, or a picture is not made.
#   usage: inflection-screenshots.sh SERVICE DATABASE OUTDIR
source "$(dirname "$0")/page-screenshots.sh"
page_screenshots_start "$@"
entry() { echo "/dorvanik/searchDesktop.php?word=$1&lang=PashtoToEnglish&code=1234"; }
shoot inflection-kor "$(entry %DA%A9%D9%88%D8%B1)" 900 1200
shoot inflection-loy "$(entry %D9%84%D9%88%DB%8C)" 900 1200
shoot inflection-kawul "$(entry %DA%A9%D9%88%D9%84)" 900 1200
shoot inflection-kor-narrow "$(entry %DA%A9%D9%88%D8%B1)" 300 600
exit "$status"
