# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by scripts/run, scripts/test, scripts/package and the packaging tests: installs
# the Debian packages the project needs, copies the source tree.

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Packages for building, testing and running Veltrone on Debian 12.
PACKAGES=(
  g++ cmake pkg-config make
  qt6-base-dev qt6-qpa-plugins    # Qt 6 Widgets, offscreen platform for the GUI tests
  libsdl2-dev                     # sound output
  libsimpleini-dev                # ini files
  libcli11-dev                    # command line of veltrone-batch and veltrone-analyse
  libsndfile1-dev                 # reading recordings for the spectrum (WAV, FLAC, Ogg, MP3)
  libflac-dev                     # the length of a recording cut short written into its FLAC header
  libavformat-dev libavcodec-dev libswresample-dev libavutil-dev  # phone and video files
  libfftw3-dev                    # the transforms of the spectrum
  zlib1g-dev                      # the PNG pictures of veltrone-analyse
  libzip-dev                      # the ZIP archive of the evidence pack
  libgtest-dev libgmock-dev       # tests
  libbenchmark-dev                # benchmarks
  librsvg2-bin                    # rsvg-convert renders the icon's PNG sizes at build time
  desktop-file-utils appstream    # the install test validates the launcher entry and metainfo
  shared-mime-info                # the install test registers the MIME type of profiles
  poppler-utils qpdf              # the report's tests read its PDF back (pdftotext, pdfinfo, qpdf)
  python3-html5lib                # the report's test parses its HTML (without the Nu HTML checker)
  groff-base man-db               # the install test renders the manual pages
  dpkg-dev debhelper lintian      # scripts/package builds debian/; the install test runs lintian
)

ensure_packages() {
  local missing=()
  local package
  for package in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
      || missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0

  if ! command -v apt-get >/dev/null 2>&1; then
    echo "Veltrone needs these Debian packages (or your system's equivalents): ${missing[*]}" >&2
    echo "This system has no apt-get; install them by hand and run this script again." >&2
    exit 1
  fi
  local sudo=()
  if [ "$(id -u)" -ne 0 ]; then
    if command -v sudo >/dev/null 2>&1; then
      sudo=(sudo)
    else
      echo "Missing packages: ${missing[*]}" >&2
      echo "Run this script as root, or install them with: apt-get install ${missing[*]}" >&2
      exit 1
    fi
  fi
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
}

# The Nu HTML checker, which the report's test prefers to html5lib: installed with npm
# where npm and a Java runtime are there already; without them, or when npm fails, the
# test checks with html5lib.
ensure_html_checker() {
  command -v npm >/dev/null 2>&1 && command -v java >/dev/null 2>&1 || return 0
  [ -f "$(npm root -g 2>/dev/null)/vnu-jar/build/dist/vnu.jar" ] && return 0
  echo "Installing the Nu HTML checker: npm install -g vnu-jar"
  npm install -g --silent vnu-jar || echo "npm could not install vnu-jar; the report's test uses html5lib." >&2
}

build_jobs() { nproc 2>/dev/null || echo 2; }

# Copies the source tree as it stands into DEST (an empty folder), without builds and
# the repository's own files: what the Debian source package is made of.
copy_source_tree() {
  tar -C "$ROOT" --exclude=./build --exclude=./.git --exclude=./.cache \
      --exclude=./compile_commands.json -cf - . | tar -C "$1" -xf -
}
