#!/bin/sh
# Regenerates the bitmap font tables in quillwin/src/fonts from Debian's X11
# fonts (packages xfonts-base and xfonts-75dpi, plus pcf2bdf).
# The output is committed so that building needs none of these packages.
set -eu

root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/quillwin/src/fonts"
fonts=/usr/share/fonts/X11
tool="$root/tools/bdf2table.py"

for f in "$fonts/misc/9x15-ISO8859-1.pcf.gz" "$fonts/75dpi/helvR12-ISO8859-1.pcf.gz"; do
    [ -r "$f" ] || { echo "gen_fonts: $f missing: apt-get install xfonts-base xfonts-75dpi pcf2bdf" >&2; exit 1; }
done

# The Adobe fonts' licence asks for its permission notice to travel with
# copies; take it from the package's copyright file.
notice=$(mktemp)
trap 'rm -f "$notice"' EXIT
awk '/^font-adobe-75dpi:/ { on = 1; next } /^font-/ { on = 0 } on' \
    /usr/share/doc/xfonts-75dpi/copyright | sed 's/^  //' > "$notice"
[ -s "$notice" ] || { echo "gen_fonts: no Adobe notice in xfonts-75dpi's copyright file" >&2; exit 1; }

python3 "$tool" "$fonts/misc/9x15-ISO8859-1.pcf.gz" fontFixed9x15 "$out/font_9x15.cpp"
python3 "$tool" "$fonts/misc/8x13-ISO8859-1.pcf.gz" fontFixed8x13 "$out/font_8x13.cpp"
for spec in helvR10:fontHelvetica10:font_helvetica10 helvR12:fontHelvetica12:font_helvetica12 \
            helvR18:fontHelvetica18:font_helvetica18 timR10:fontTimesRoman10:font_times10 \
            timR24:fontTimesRoman24:font_times24; do
    IFS=: read -r file symbol name <<END
$spec
END
    python3 "$tool" --notice-file "$notice" "$fonts/75dpi/$file-ISO8859-1.pcf.gz" "$symbol" "$out/$name.cpp"
done
echo "gen_fonts: wrote 7 tables to $out"
