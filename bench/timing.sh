# timing.sh: what the file-to-file benchmarks share; source it after setting
# `runs`. compare() adds to `failures` for every pair that misses its ratio.

# Wall-clock seconds of one run of a command; its output file is removed first.
seconds() {
  local output=$1
  shift
  rm -f "$output"
  local start end
  start=$(date +%s%N)
  "$@"
  end=$(date +%s%N)
  awk -v nanoseconds=$((end - start)) 'BEGIN { printf "%.4f\n", nanoseconds / 1e9 }'
}

median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }

failures=0

# compare NAME ALLOWED OURS_OUTPUT "OURS..." REFERENCE_OUTPUT "REFERENCE..."
# Runs the pair interleaved (the order alternating) `runs` times after one
# warm-up and prints the medians and their ratio with PASS or FAIL against
# the allowed ratio. Single runs of a 24-megapixel job vary a lot (up to
# three times the median where the system is slow to hand out fresh
# memory), so the file-to-file scripts take the median of 9. quorvane-batch flushes the file it saves to disk before
# it ends, so the reference's output is flushed too (sync FILE).
compare() {
  local name=$1 allowed=$2 oursOutput=$3 ours=$4 referenceOutput=$5
  local reference="$6 && sync '$referenceOutput'"
  local oursTimes=() referenceTimes=()
  seconds "$oursOutput" bash -c "$ours" >/dev/null
  seconds "$referenceOutput" bash -c "$reference" >/dev/null
  for (( run = 0; run < runs; run++ )); do
    if (( run % 2 == 0 )); then
      oursTimes+=("$(seconds "$oursOutput" bash -c "$ours")")
      referenceTimes+=("$(seconds "$referenceOutput" bash -c "$reference")")
    else
      referenceTimes+=("$(seconds "$referenceOutput" bash -c "$reference")")
      oursTimes+=("$(seconds "$oursOutput" bash -c "$ours")")
    fi
  done
  local oursMedian referenceMedian ratio verdict
  oursMedian=$(median "${oursTimes[@]}")
  referenceMedian=$(median "${referenceTimes[@]}")
  ratio=$(awk -v ours="$oursMedian" -v reference="$referenceMedian" 'BEGIN { printf "%.3f", ours / reference }')
  if awk -v ratio="$ratio" -v allowed="$allowed" 'BEGIN { exit !(ratio <= allowed) }'; then
    verdict=PASS
  else
    verdict=FAIL
    failures=$((failures + 1))
  fi
  printf '%-26s quorvane %7.3f s   reference %7.3f s   ratio %6.3f (allowed %s)   %s\n' \
    "$name" "$oursMedian" "$referenceMedian" "$ratio" "$allowed" "$verdict"
}

# bench_setup NAME BUILD_DIR [TOOL...]: checks that cjpeg, djpeg and the tools
# are installed and quorvane's programs built, moves to a fresh work folder
# (removed at exit) and makes the photo there from `width` and `height`:
# photo.jpg, photo.bmp (24-bit) and photo.ppm (the same decoded pixels).
# Sets `batch` to quorvane-batch. The Magicks use every core
# (OMP_NUM_THREADS), as quorvane does.
bench_setup() {
  local name=$1 build tool program
  build=$(cd "${2:?usage: $name.sh BUILD_DIR}" && pwd)
  shift 2
  batch=$build/tools/quorvane-batch
  local make_photo=$build/bench/make_photo
  for tool in cjpeg djpeg "$@"; do
    command -v "$tool" >/dev/null || { echo "$name: $tool is not installed" >&2; exit 2; }
  done
  for program in "$batch" "$make_photo"; do
    [[ -x $program ]] || { echo "$name: $program is not built" >&2; exit 2; }
  done
  export OMP_NUM_THREADS=$(nproc)
  work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-$name.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  cd "$work"
  "$make_photo" "$width" "$height" photo.ppm
  cjpeg -quality 90 -outfile photo.jpg photo.ppm
  djpeg -bmp -outfile photo.bmp photo.jpg
  djpeg -pnm -outfile photo.ppm photo.jpg
}

# bench_setup_with_peers NAME BUILD_DIR: bench_setup for a comparison with
# ImageMagick 6, GraphicsMagick and libvips; sets `magick` to convert and
# adds photo.v, the photo in vips's own format.
bench_setup_with_peers() {
  magick=/usr/bin/convert
  bench_setup "$1" "$2" "$magick" gm vips
  vips copy photo.ppm photo.v
  echo "photo: ${width}x${height}, BMP $(stat -c %s photo.bmp) bytes, PPM $(stat -c %s photo.ppm) bytes," \
    "OMP_NUM_THREADS=$OMP_NUM_THREADS"
}

# peers NAME "QUORVANE_OPTIONS" "MAGICK_OPTIONS" "GM_OPTIONS" "VIPS_OPERATION":
# quorvane-batch from photo.bmp with the options against convert and gm
# convert from photo.ppm with theirs and vips with the operation, each pair
# allowed `allowed` (default 0.8), so quorvane must be ahead of the fastest.
# An empty peer argument: that tool has no such operation.
peers() {
  local name=$1 ours="'$batch' photo.bmp ours.bmp $2" magickOptions=$3 gmOptions=$4 vipsOperation=$5
  local limit=${allowed:-0.8}
  if [[ -n $magickOptions ]]; then
    compare "$name / ImageMagick" "$limit" ours.bmp "$ours" magick.ppm "'$magick' photo.ppm $magickOptions magick.ppm"
  fi
  if [[ -n $gmOptions ]]; then
    compare "$name / GraphicsMagick" "$limit" ours.bmp "$ours" gm.ppm "gm convert photo.ppm $gmOptions gm.ppm"
  fi
  if [[ -n $vipsOperation ]]; then
    compare "$name / libvips" "$limit" ours.bmp "$ours" vips.v "vips $vipsOperation"
  fi
}
