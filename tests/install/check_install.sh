#!/usr/bin/env bash
# Installs the build into an empty folder and checks what a desktop sees
# there: the programs and their links, a desktop entry that
# desktop-file-validate accepts (visible in menus, handling the widget's
# link), the theme icons, an installed host that starts and draws, and the
# web pages' process beside it.
set -u
build=${1:?usage: check_install.sh BUILD_DIR}
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
failed=0
fail() { echo "FAIL $*"; failed=1; }

# Installing writes nothing into the build tree.
touch "$stage/before-install"
if ! cmake --install "$build" --prefix "$stage/usr" >"$stage/install.log" 2>&1; then
  cat "$stage/install.log"
  echo "FAIL cmake --install"
  exit 1
fi

# (CMake's own list of what it installed, install_manifest.txt, aside; other
# tests may write below the tree meanwhile, so only what install code writes
# is looked at: the top of the tree and the folder an install step would use.)
written=$(find "$build" -maxdepth 1 -newer "$stage/before-install" -not -type d -not -name install_manifest.txt
  find "$build/install" -newer "$stage/before-install" 2>/dev/null)
written=$(echo "$written" | sed '/^$/d' | head -5)
[ -z "$written" ] || fail "cmake --install wrote into the build tree: $written"
for link in sumavel sumavel-glance sumavel-wrist; do
  [ -L "$stage/usr/bin/$link" ] && [ -x "$stage/usr/bin/$link" ] || fail "bin/$link is not a link to a program"
  # The program itself carries the product's name, and says it.
  [ "$(basename "$(readlink -f "$stage/usr/bin/$link")")" = "$link" ] || fail "bin/$link names $(readlink -f "$stage/usr/bin/$link")"
  version=$("$stage/usr/bin/$link" --version 2>/dev/null)
  case "$version" in "$link (Sumavel) "*) ;; *) fail "$link --version says: $version" ;; esac
done
entry="$stage/usr/share/applications/sumavel.desktop"
if [ ! -f "$entry" ]; then
  fail "no desktop entry"
else
  if command -v desktop-file-validate >/dev/null; then
    out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
    [ -z "$out" ] || fail "desktop-file-validate warns: $out"
  else
    echo "SKIP desktop-file-validate is not installed"
  fi
  grep -qx "Exec=$stage/usr/bin/sumavel %u" "$entry" || fail "Exec does not name the installed program: $(grep ^Exec "$entry")"
  grep -q '^MimeType=.*x-scheme-handler/openvelquormini;' "$entry" || fail "the entry does not handle the widget's link"
  grep -q '^NoDisplay=true' "$entry" && fail "the entry is hidden from menus"
  grep -qx 'Icon=sumavel' "$entry" || fail "the entry names no theme icon"
fi
for size in 16 32 48 64 128 256 512; do
  icon="$stage/usr/share/icons/hicolor/${size}x${size}/apps/sumavel.png"
  [ -s "$icon" ] || fail "no ${size}px icon"
done
[ -s "$stage/usr/share/icons/hicolor/scalable/apps/sumavel.svg" ] || fail "no scalable icon"

# The installed programs find their libraries beside them, not in the build tree.
if command -v ldd >/dev/null; then
  deps=$(ldd "$(readlink -f "$stage/usr/bin/sumavel")")
  echo "$deps" | grep -q "libApp.so => $stage/" || fail "the installed host does not load the installed App: $deps"
fi
export QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
# The run keeps to the stage: its own home and data folder.
export HOME="$stage/home"
unset XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_STATE_HOME
mkdir -p "$stage/data"
if ! "$stage/usr/bin/sumavel" --data-dir "$stage/data" --screenshot "$stage/shot.png" --after 300 >"$stage/run.log" 2>&1; then
  cat "$stage/run.log"
  fail "the installed host does not run"
fi
[ -s "$stage/shot.png" ] || fail "the installed host drew nothing"
# The web pages' process is beside the host, starts its web view and ends
# when its input closes.
webpage="$(dirname "$(readlink -f "$stage/usr/bin/sumavel")")/sumavel-webpage"
if [ ! -x "$webpage" ]; then
  fail "no sumavel-webpage beside the installed host"
elif ! timeout 60 "$webpage" </dev/null >"$stage/webpage.out" 2>"$stage/webpage.log"; then
  cat "$stage/webpage.log"
  fail "the installed sumavel-webpage does not run"
fi

[ $failed -eq 0 ] && echo "PASS install layout"
exit $failed
