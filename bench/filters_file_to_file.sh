#!/usr/bin/env bash
# filters_file_to_file.sh BUILD_DIR: quorvane-batch's filters against
# ImageMagick 6, GraphicsMagick and libvips, file to file, on the
# 24-megapixel photo-like picture: quorvane on a 24-bit BMP, the Magicks on
# the same pixels as PPM, vips on the same pixels in its own format, each
# tool in its fastest way (vips's means are separable masks in integer
# arithmetic). Every pair runs as bench/timing.sh's compare() runs it, RUNS
# times (default 9), and quorvane must take at most 0.8 of each peer's time.
# Prints a table of medians and ratios; exits 1 when a pair fails. Needs
# /usr/bin/convert (imagemagick), gm (graphicsmagick) and vips
# (libvips-tools).
set -euo pipefail
source "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/timing.sh"

runs=${RUNS:-9}
width=6000
height=4000
bench_setup_with_peers filters_file_to_file "${1:-}"

# A row of ones scaled by its length: vips convsep runs it across and down.
ones() { echo "$1 1 $1 0"; printf '1%.0s ' $(seq "$1"); echo; }
ones 11 > mean11.mat
ones 3 > mean3.mat
# The eight neighbours against the centre, for vips conv.
printf '3 3 1 0\n-1 -1 -1\n-1 8 -1\n-1 -1 -1\n' > edges.mat
# The same box means as gm convolve kernels.
box() { local ones; ones=$(printf '1,%.0s' $(seq $(($1 * $1)))); echo "-convolve ${ones%,}"; }

peers "invert" "--filter invert-all" "-negate" "-negate" "invert photo.v vips.v"
peers "grayscale" "--filter grayscale" "-colorspace gray" "-colorspace gray" "colourspace photo.v vips.v b-w"
peers "mean 11x11" "--filter mean-value" "-morphology Convolve Square:5" "$(box 11)" \
  "convsep photo.v vips.v mean11.mat --precision integer"
peers "mean 3x3" "--filter noise-remove" "-morphology Convolve Square:1" "$(box 3)" \
  "convsep photo.v vips.v mean3.mat --precision integer"
peers "find edges" "--filter find-edges" "-edge 1" "-edge 1" "conv photo.v vips.v edges.mat --precision integer"
peers "sepia" "--filter sepia" "-sepia-tone 80%" "" ""
peers "optimize" "--filter optimize" "-auto-level" "-normalize" ""

exit $(( failures > 0 ))
