#!/usr/bin/env bash
# many_files.sh BUILD_DIR: quorvane-batch --out-dir on 100 photo-like JPEGs of
# 2 megapixels against ImageMagick's mogrify (OMP_NUM_THREADS=2) and a shell
# loop over vips, file to file, JPEG at quality 90 out. Every pair runs as
# bench/timing.sh's compare() runs it, RUNS times (default 5), every output
# flushed to disk; quorvane must be the faster of each pair. Prints a table
# of medians and ratios; exits 1 when a pair fails. Needs mogrify
# (imagemagick) and vips (libvips-tools).
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/timing.sh"

runs=${RUNS:-5}
width=1732
height=1155
bench_setup many_files "${1:-}" mogrify vips
mkdir photos
for (( i = 0; i < 100; i++ )); do cp photo.jpg "photos/photo$i.jpg"; done
echo "photos: 100 of ${width}x${height}, JPEG $(stat -c %s photo.jpg) bytes each"

# pair NAME FILTER MAGICK_OPTIONS VIPS_ARGUMENTS: quorvane's --filter FILTER on
# every photo against mogrify with the options and vips with the arguments
# (in which $f is the photo and $out its output), each writing into a fresh
# folder; `done` files mark the end of a run.
pair() {
  local name=$1 filter=$2 magickOptions=$3 vipsOperation=$4
  local fresh="rm -rf out && mkdir out"
  compare "$name / mogrify" 1 ours.done \
    "$fresh && '$batch' --out-dir out photos/*.jpg --filter $filter && sync out/* && touch ours.done" \
    magick.done "$fresh && OMP_NUM_THREADS=2 mogrify -path out -quality 90 $magickOptions photos/*.jpg && sync out/* && touch magick.done"
  compare "$name / vips loop" 1 ours.done \
    "$fresh && '$batch' --out-dir out photos/*.jpg --filter $filter && sync out/* && touch ours.done" \
    vips.done "$fresh && for f in photos/*.jpg; do out=\"out/\${f#photos/}[Q=90]\"; vips $vipsOperation; done && sync out/* && touch vips.done"
}

pair "invert" invert-all "-negate" 'invert "$f" "$out"'
pair "grayscale" grayscale "-colorspace gray" 'colourspace "$f" "$out" b-w'

exit $(( failures > 0 ))
