#!/usr/bin/env bash
# check_install.sh BUILD_DIR PREFIX: installs BUILD_DIR into PREFIX (emptied
# first) and checks what lands there. Every failure is named; exit 1 if any.
set -uo pipefail
build=$1 prefix=$2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "FAIL: cmake --install" >&2; exit 1; }

expected="bin/quorvane
bin/quorvane-generate
share/applications/quorvane.desktop
share/bash-completion/completions/quorvane-generate
share/doc/quorvane/changelog.Debian.gz
share/doc/quorvane/copyright
share/icons/hicolor/128x128/apps/quorvane.png
share/icons/hicolor/16x16/apps/quorvane.png
share/icons/hicolor/256x256/apps/quorvane.png
share/icons/hicolor/32x32/apps/quorvane.png
share/icons/hicolor/48x48/apps/quorvane.png
share/icons/hicolor/scalable/apps/quorvane.svg
share/man/man1/quorvane-generate.1.gz
share/man/man1/quorvane.1.gz
share/metainfo/org.example.quorvane.metainfo.xml
share/mime/packages/quorvane.xml"
actual=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$expected" ] || fail "installed files differ:
$(diff <(echo "$expected") <(echo "$actual"))"

# Both programs answer --version without a window or a display.
for program in quorvane quorvane-generate; do
  out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$prefix/bin/$program" --version 2>&1)
  [ "$out" = "$program (Quorvane) 1.0.0" ] || fail "$program --version said: $out"
done

desktop-file-validate "$prefix/share/applications/quorvane.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/org.example.quorvane.metainfo.xml" >/dev/null ||
  fail "appstreamcli validate: $(appstreamcli validate --no-net --pedantic "$prefix/share/metainfo/"*.xml)"

# The MIME database built from the installed file maps project files.
update-mime-database "$prefix/share/mime" || fail "update-mime-database"
grep -q ':application/x-quorvane-project:\*\.qvp$' "$prefix/share/mime/globs2" 2>/dev/null ||
  fail "*.qvp is not mapped to application/x-quorvane-project"

# The manual pages render without a warning, and man finds them by name.
for page in quorvane quorvane-generate; do
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$page.1.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "man $page: $warnings"
  MANPATH="$prefix/share/man" man -w "$page" >/dev/null 2>&1 || fail "man does not find $page"
done

# The completion loads and offers the formats.
completion=$(bash -c 'source "$1" &&
  COMP_WORDS=(quorvane-generate --format = "") COMP_CWORD=3 && _quorvane_generate 2>/dev/null
  echo "$(complete -p quorvane-generate) / ${COMPREPLY[*]}"' _ "$prefix/share/bash-completion/completions/quorvane-generate")
[ "$completion" = "complete -F _quorvane_generate quorvane-generate / param html" ] ||
  fail "bash completion: $completion"

[ $failures -eq 0 ] && echo "install tree: all checks passed"
exit $((failures > 0))
