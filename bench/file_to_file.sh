#!/usr/bin/env bash
# file_to_file.sh BUILD_DIR: quorvane-batch's decoding, encoding and copying
# against the reference tools, file to file, on a 24-megapixel photo-like
# picture: JPEG to BMP against djpeg and libvips, BMP to JPEG against cjpeg
# and libvips (each at most 0.8 of the peer's time), BMP to BMP against cp
# (at most 1.2 of its time).
#
# Each pair runs as bench/timing.sh's compare() runs it, RUNS times (default 9). Exits 1
# when a pair fails. Needs cjpeg, djpeg and vips (libvips-tools).
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/timing.sh"

runs=${RUNS:-9}
width=6000
height=4000
bench_setup file_to_file "${1:-}" vips
vips copy photo.ppm photo.v
echo "photo: ${width}x${height}, JPEG $(stat -c %s photo.jpg) bytes, BMP $(stat -c %s photo.bmp) bytes"

# The bash -c wrappers cost the same on both sides of a pair.
compare "JPEG to BMP / djpeg" 0.8 ours.bmp "'$batch' photo.jpg ours.bmp" \
  reference.bmp "djpeg -bmp photo.jpg > reference.bmp"
cmp -s <(tail -c +55 ours.bmp) <(tail -c +55 reference.bmp) ||
  echo "  note: the decoded pixels differ from djpeg's"
compare "JPEG to BMP / libvips" 0.8 ours.bmp "'$batch' photo.jpg ours.bmp" vips.v "vips copy photo.jpg vips.v"

compare "BMP to JPEG / cjpeg" 0.8 ours.jpg "'$batch' photo.bmp ours.jpg" \
  reference.jpg "cjpeg -quality 90 -baseline photo.bmp > reference.jpg"
cmp -s ours.jpg reference.jpg || echo "  note: the JPEG differs from cjpeg's"
compare "BMP to JPEG / libvips" 0.8 ours.jpg "'$batch' photo.bmp ours.jpg" \
  vips.jpg "vips copy photo.v vips.jpg[Q=90]"

compare "BMP to BMP / cp" 1.2 ours-copy.bmp "'$batch' photo.bmp ours-copy.bmp" \
  copy.bmp "cp photo.bmp copy.bmp"
cmp -s <(tail -c +55 ours-copy.bmp) <(tail -c +55 photo.bmp) ||
  echo "  note: the copied pixels differ from the input's"

exit $(( failures > 0 ))
