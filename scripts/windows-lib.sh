# Shared by scripts/build-windows, scripts/test-windows and
# scripts/package-windows: the Qt for mingw-w64 and the configured Windows
# build. Source it after lib.sh; it defines variables and functions only.

# Kept out of QV_PACKAGES so that the normal build and test run stay lean.
# qt6-base-dev-tools: the host's moc, rcc and uic, which the Qt for Windows uses.
QV_WINDOWS_PACKAGES=(cmake ninja-build g++-mingw-w64-x86-64-posix googletest qt6-base-dev-tools
                     wine wine64 xvfb xauth fonts-dejavu-core)

QV_WINDOWS_BUILD=${QV_WINDOWS_BUILD:-$QV_ROOT/build-windows}
# Where the Qt for Windows is unpacked (or built); writable, outside the
# read-only shared folder.
QV_QT_MINGW_CACHE=${QV_QT_MINGW_CACHE:-$QV_WINDOWS_BUILD/qt}
QV_QT_MINGW=$QV_QT_MINGW_CACHE/qt6-mingw

# The shared tools folder that sits beside the repository (../shared), or
# QV_QT_MINGW_TOOLS when given.
qv_qt_mingw_tools() {
  if [ -n "${QV_QT_MINGW_TOOLS:-}" ]; then
    echo "$QV_QT_MINGW_TOOLS"
  else
    echo "$QV_ROOT/../shared/tools/qt6-mingw"
  fi
}

# Makes the Qt for Windows ready in QV_QT_MINGW: unpacks the prebuilt one from
# the shared tools folder, or builds it with the script beside it (about 40
# minutes on 2 cores) when there is no packed one.
qv_windows_qt() {
  local tools stamp archive
  tools=$(qv_qt_mingw_tools)
  stamp=$QV_QT_MINGW_CACHE/.unpacked
  archive=$(ls "$tools"/qt6.4.2-mingw-w64-*.tar.xz 2>/dev/null | head -n 1 || true)
  if [ -f "$QV_QT_MINGW/lib/cmake/Qt6/qt.toolchain.cmake" ]; then
    # There already; unpacked again only when the packed Qt has changed.
    if [ -z "$archive" ] || [ "$(cat "$stamp" 2>/dev/null)" = "$(stat -c '%s %Y' "$archive")" ]; then
      return 0
    fi
  fi
  rm -rf "$QV_QT_MINGW" "$stamp"
  mkdir -p "$QV_QT_MINGW_CACHE"
  if [ -n "$archive" ]; then
    echo "Unpacking the Qt for Windows from $archive"
    tar -C "$QV_QT_MINGW_CACHE" -xJf "$archive"
    stat -c '%s %Y' "$archive" >"$stamp"
  elif [ -x "$tools/build-qt-mingw.sh" ]; then
    echo "No packed Qt for Windows: building it with $tools/build-qt-mingw.sh (about 40 minutes)"
    WORK="$QV_QT_MINGW_CACHE/work" PREFIX="$QV_QT_MINGW" "$tools/build-qt-mingw.sh" "$(nproc)"
    rm -rf "$QV_QT_MINGW_CACHE/work"
    echo built >"$stamp"
  else
    echo "No Qt for Windows: neither a packed one nor its build script in $tools" >&2
    echo "(set QV_QT_MINGW_TOOLS to the folder that holds them)" >&2
    exit 1
  fi
}

# Configures the Windows build in QV_WINDOWS_BUILD: Qt's toolchain file
# chain-loads the repository's own.
qv_windows_configure() {
  qv_windows_qt
  cmake -S "$QV_ROOT/cmake/windows-check" -B "$QV_WINDOWS_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$QV_QT_MINGW/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DQT_CHAINLOAD_TOOLCHAIN_FILE="$QV_ROOT/cmake/mingw-w64-x86_64.cmake" >/dev/null
}
