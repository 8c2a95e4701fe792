# What the scripts share: installing the Debian packages they need, the
# Wine set-up, and the win32 build's configuration.

# Installs the Debian packages a script needs, or tells how to.
#   need_packages PACKAGE...   (PACKAGE:i386 adds the i386 architecture first)
need_packages() {
  local missing=()
  local p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local needs_i386=
  case " ${missing[*]}" in *:i386*) needs_i386=1 ;; esac
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing Debian packages. Install them with:" >&2
    [ -n "$needs_i386" ] && echo "  sudo dpkg --add-architecture i386" >&2
    echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  echo "Installing ${missing[*]}"
  if [ -n "$needs_i386" ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    dpkg --add-architecture i386
  fi
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
}

# What the native build, its tests and the benchmark use.
NATIVE_PACKAGES=(cmake make g++ googletest libgtest-dev libgif-dev zlib1g-dev libpng-dev libstb-dev
                 nlohmann-json3-dev libcli11-dev libimagequant-dev libcairo2-dev pkg-config fonts-dejavu-core)
# The 32-bit Windows build, and Wine in an X server to run it.
WIN32_BUILD_PACKAGES=(cmake make googletest g++-mingw-w64-i686 libstb-dev libz-mingw-w64-dev nlohmann-json3-dev
                      libcli11-dev)
WINE_PACKAGES=(wine wine32:i386 xvfb xauth)
WIN32_PACKAGES=("${WIN32_BUILD_PACKAGES[@]}" "${WINE_PACKAGES[@]}")
# Packing the Windows release: the authors' page from Markdown (its headings given
# their ids by scripts/heading_ids.py), the zips.
RELEASE_PACKAGES=(cmark-gfm zip python3)
# scripts/chromium_compare.sh alone, which no test runs: headless Chromium and
# Node.js for puppeteer-core.
CHROMIUM_PACKAGES=(chromium nodejs)

# An X server for Wine: "-screen 0 1024x768x24" so that colours read back exactly.
XVFB=(xvfb-run -a -s "-screen 0 1024x768x24")

# Wine quiet, with a prefix of the project's own.
use_project_wine() {
  export WINEDEBUG=-all
  export WINEPREFIX="$(pwd)/build/wineprefix"
}

# Configures the win32 build in build/win32 (CMakePresets.json; extra cmake
# options may follow).
configure_win32() {
  cmake --preset win32 "$@" >/dev/null
}
