#!/bin/sh
# Regenerates the stroke font table in quillwin/src/fonts from the Hershey
# Roman Simplex font of Debian's hershey-fonts-data package.
# The output is committed so that building needs no such package.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
font=/usr/share/hershey-fonts/rowmans.jhf
copyright=/usr/share/doc/hershey-fonts-data/copyright
[ -r "$font" ] && [ -r "$copyright" ] || {
    echo "gen_stroke_font: $font missing: apt-get install hershey-fonts-data" >&2; exit 1; }

# The font data's licence asks for its acknowledgements to be distributed
# with the data: take the .jhf files' stanza of the copyright file.
notice=$(mktemp)
trap 'rm -f "$notice"' EXIT
awk '/^Files:/ { on = ($2 == "hershey-fonts/*.jhf"); next }
     on && /^Copyright:/ { print "Copyright " substr($0, 12); next }
     on && /^Comment:/ { next }
     on && /^License:/ { print ""; next }
     on && /^ / { sub(/^ /, ""); gsub(/\t/, "    "); print }
     /^$/ { on = 0 }' "$copyright" > "$notice"
grep -q "Hershey Fonts were originally created" "$notice" || {
    echo "gen_stroke_font: no acknowledgement in $copyright" >&2; exit 1; }

python3 "$root/tools/jhf2table.py" --notice-file "$notice" "$font" "$root/quillwin/src/fonts/font_stroke_roman.cpp"
echo "gen_stroke_font: wrote $root/quillwin/src/fonts/font_stroke_roman.cpp"
