#!/usr/bin/env bash
# The README's pictures: small PNGs in docs/, made from the screenshots the
# end-to-end tests leave in <build>/screenshots (run those tests first).
#
#   tools/make-docs-shots.sh [BUILD]      BUILD defaults to build/x86_64
#
# One row of the table below per picture: the test's screenshot, the picture's
# name in docs/ and its width in pixels. A row whose screenshot is missing is
# reported and skipped, so one test run can refresh some of the pictures.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build/x86_64}" && pwd)
SHOTS=$BUILD/screenshots
DOCS=$ROOT/docs

#     screenshot (test)                picture in docs/          width
TABLE='
pages-nvidia-gpu.png               quarvel-gpu-page.png      480
fur-demo.png                       quarvel-fur-demo.png      360
monitor-graph-mixed-graph.png      orvane-graph-view.png     720
vulkan-page-tab.png                quarvel-vulkan-page.png   360
d3d-page-tab.png                   quarvel-d3d-page.png      360
'

command -v convert > /dev/null || { echo "make-docs-shots: ImageMagick's convert is missing" >&2; exit 1; }
mkdir -p "$DOCS"
missing=0
while read -r shot picture width; do
    [ -n "$shot" ] || continue
    if [ ! -f "$SHOTS/$shot" ]; then
        echo "make-docs-shots: no $SHOTS/$shot (run the test that takes it)" >&2
        missing=1
        continue
    fi
    # Scaled down, at most 256 colours, without the time stamps and names
    # ImageMagick would write into the file: the same screenshot gives the
    # same bytes.
    convert "$SHOTS/$shot" -resize "${width}x>" -strip -dither None -colors 256 \
        -define png:exclude-chunks=date,time PNG8:"$DOCS/$picture"
    echo "docs/$picture ($(stat -c %s "$DOCS/$picture") bytes)"
done <<< "$TABLE"
exit $missing
