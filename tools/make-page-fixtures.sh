#!/usr/bin/env bash
# Makes the metafiles of the sample pages in host/testdata/pages from their SVG sources, as a
# user's office suite writes them: `soffice --headless --convert-to emf X.svg` (Debian
# libreoffice-draw, installed here when missing; run as root for that). The metafiles are
# committed, so that neither the tests nor CI need the office suite. Given page names (as
# "bench_photo"), only those pages are made.
#   bash tools/make-page-fixtures.sh [NAME ...]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
pages=$here/host/testdata/pages
if ! command -v soffice >/dev/null; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "soffice is missing: run this as root to install libreoffice-draw" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends libreoffice-draw >/dev/null
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ $# -gt 0 ]; then
  for name in "$@"; do cp "$pages/$name.svg" "$work"/; done
else
  cp "$pages"/*.svg "$work"/
fi
# A profile of its own, so that a running office suite of the user's is left alone.
(cd "$work" && HOME=$work soffice -env:UserInstallation=file://"$work"/profile --headless --convert-to emf ./*.svg >/dev/null)
for svg in "$work"/*.svg; do
  name=$(basename "$svg" .svg)
  cp "$work/$name.emf" "$pages/$name.emf"
  echo "made $pages/$name.emf"
done
# The device-font page leaves its spacing to the fonts' widths.
if [ -f "$work/device_fonts.svg" ]; then python3 "$here/tools/emf-drop-spacing.py" "$pages/device_fonts.emf"; fi
