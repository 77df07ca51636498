#!/usr/bin/env bash
# Installs the Debian packages that building, testing and running the project need.
# Idempotent and quiet: when every package is present it does nothing. Run as root.
set -euo pipefail

packages=(
  build-essential cmake ninja-build ccache pkg-config git
  snmp
  snmpd libsnmp-dev
  clang libclang-rt-14-dev
  # The linker of every build (cmake/plv.cmake falls back to the default one without it).
  lld
  libgtest-dev libgmock-dev libbenchmark-dev
  libsqlite3-dev libssl-dev
  # libcups's PPD API reads the PostScript core's PPD; cups-filters ships a generic PPD that a
  # test reads with it.
  libcups2-dev cups-filters
  # libxml2 holds the XML documents of the PrintTicket provider; xmllint checks the tickets in tests.
  libxml2-dev libxml2-utils libpng-dev
  # Network namespaces and the adapter comparisons of the socket tests.
  iproute2 jq
  # Text is measured with FreeType on the DejaVu faces, every machine's installed fonts; the font
  # tests compare a face's values with what ftdump prints. Fontconfig matches face names.
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-urw-base35 freetype2-demos
  # The test scripts read rendered pages and write fixtures with the system's Python.
  python3
  # The pictures that printed sample pages are compared with are drawn from their SVG sources.
  librsvg2-bin
  # The page-printing benchmark measures the main job against Ghostscript's PCL XL writers; the
  # PostScript core's jobs are rendered with Ghostscript in the tests.
  ghostscript
  # Windows are rendered to PNG with libpng; the tests check the files with pngcheck and decode
  # them with Netpbm's pngtopam.
  pngcheck netpbm
  # Image data are JPEG-encoded with libjpeg-turbo's 6b interface; djpeg decodes what the tests'
  # jobs carry.
  libjpeg62-turbo-dev libjpeg-turbo-progs
  # Little CMS makes the colour tests' ICC profiles and converts the same pixels for comparison.
  liblcms2-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing packages (${missing[*]}): run this as root" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi
