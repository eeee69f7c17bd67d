# Shared by scripts/run, scripts/test and scripts/package: install what is
# missing, configure and build. Source it; it defines functions only.

QV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Debian 12 packages that building and running the window needs, and no more:
# a first start should not wait for test tools.
QV_PACKAGES=(cmake ninja-build g++ pkg-config qt6-base-dev libgl-dev)

# What the tests add: GoogleTest, Google Benchmark, an X server and a window
# manager for the tests on a real display, the validators and readers the install tree is checked
# with, and the browser and Node.js for the HTML menu's browser test.
QV_TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
                  openbox desktop-file-utils appstream shared-mime-info man-db chromium nodejs libxml2-dev)
# NodeSource's nodejs ships its own npm and conflicts with Debian's npm package.
command -v npm >/dev/null || QV_TEST_PACKAGES+=(npm)

qv_install_missing() {
  local missing=()
  for pkg in "$@"; do
    dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "These Debian packages are missing: ${missing[*]}" >&2
    echo "Install them with:  sudo apt-get install ${missing[*]}" >&2
    echo "then run this script again." >&2
    exit 1
  fi
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# qv_configure BUILD_DIR [cmake options...]
qv_configure() {
  local dir=$1; shift
  cmake -S "$QV_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

# qv_build BUILD_DIR [cmake options...]: configures and builds every target.
qv_build() {
  local dir=$1; shift
  qv_configure "$dir" "$@"
  cmake --build "$dir" --parallel "$(nproc)"
}
