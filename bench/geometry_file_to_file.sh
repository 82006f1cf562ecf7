#!/usr/bin/env bash
# geometry_file_to_file.sh BUILD_DIR: quorvane-batch's rotation, mirrors and
# 2x nearest-neighbour enlargement against ImageMagick 6, GraphicsMagick and
# libvips, file to file, on the 24-megapixel photo-like picture: quorvane on
# a 24-bit BMP, the Magicks on the same pixels as PPM, vips on the same
# pixels in its own format. Every pair runs as bench/timing.sh's compare()
# runs it, RUNS times (default 9), and quorvane must take at most 0.8 of each
# peer's time. Prints a table of medians and ratios; exits 1 when a pair
# fails. Needs /usr/bin/convert (imagemagick), gm (graphicsmagick) and vips
# (libvips-tools).
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/timing.sh"

runs=${RUNS:-9}
width=6000
height=4000
bench_setup_with_peers geometry_file_to_file "${1:-}"

peers "rotate right" "--filter rotate-right" "-rotate 90" "-rotate 90" "rot photo.v vips.v d90"
peers "mirror horiz" "--filter mirror-horizontal" "-flop" "-flop" "flip photo.v vips.v horizontal"
peers "mirror vert" "--filter mirror-vertical" "-flip" "-flip" "flip photo.v vips.v vertical"
peers "enlarge 2x" "--resize $((2 * width)),$((2 * height))" "-sample 200%" "-sample 200%" \
  "resize photo.v vips.v 2 --kernel nearest"

exit $(( failures > 0 ))
