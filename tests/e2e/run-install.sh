#!/usr/bin/env bash
# End-to-end test of the installed program: builds the Debian package of a build tree
# with CPack, unpacks it into a scratch root (dpkg -x, so the machine stays untouched),
# checks every file it should hold and its computed dependencies, validates the desktop
# entry and the AppStream metadata as installed, and starts the installed program under
# Xvfb and openbox until its window shows with the window icon set.
#
# Usage: run-install.sh BUILD_DIR VERSION APP_ID [WORK_DIR]. Exits 77 (skipped) only when
# Xvfb is missing.
set -u

build=${1:?usage: run-install.sh BUILD_DIR VERSION APP_ID [WORK_DIR]}
version=${2:?}
app_id=${3:?}
work=${4:-$(mktemp -d)}
rm -rf "$work"
mkdir -p "$work"

. "$(dirname "$0")/lib.sh"
e2e_require cpack dpkg-deb apt-get desktop-file-validate appstreamcli identify openbox xdotool xprop

# --- the package ----------------------------------------------------------------------
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/deb" >"$work/cpack.log" 2>&1; then
    echo "FAIL: cpack did not build the package"
    cat "$work/cpack.log"
    exit 1
fi
deb=$(ls "$work"/deb/*.deb 2>/dev/null | head -n1)
[ -n "$deb" ] || { echo "FAIL: no package in $work/deb"; exit 1; }
pass "package built: $(basename "$deb")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Version)" = "$version" ] && pass "package version $version" ||
    fail "package version '$(field Version)', expected '$version'"
# dpkg-shlibdeps names the Qt libraries with versions; a guessed list would not.
depends=$(field Depends)
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6; do
    grep -Eq "(^|, )$lib \(>= [0-9]" <<<"$depends" && pass "depends on $lib (versioned)" ||
        fail "Depends lacks a versioned $lib: $depends"
done

# apt would install it here: every dependency is known and satisfiable (nothing changes).
if out=$(apt-get install --simulate --no-install-recommends "$deb" 2>&1); then
    pass "apt-get install --simulate"
else
    fail "apt-get install --simulate: $out"
fi

root=$work/root
dpkg -x "$deb" "$root"
share=$root/usr/share
expected=(usr/bin/Calendar
          usr/share/applications/$app_id.desktop
          usr/share/metainfo/$app_id.metainfo.xml
          usr/share/icons/hicolor/scalable/apps/$app_id.svg
          usr/share/doc/$(field Package)/copyright)
for side in 16 32 48 64 128 256; do
    expected+=(usr/share/icons/hicolor/${side}x$side/apps/$app_id.png)
done
for file in "${expected[@]}"; do
    [ -s "$root/$file" ] && pass "installed $file" || fail "missing $file"
done
for side in 16 32 48 64 128 256; do
    png=$share/icons/hicolor/${side}x$side/apps/$app_id.png
    size=$(identify -format '%wx%h' "$png" 2>/dev/null)
    [ "$size" = "${side}x$side" ] && pass "icon ${side}px is $size" || fail "icon ${side}px is '$size'"
done
[ -x "$root/usr/bin/Calendar" ] && pass "the program is executable" || fail "usr/bin/Calendar is not executable"
unexpected=$(cd "$root" && find . -type f | sed 's|^\./||' | sort | comm -23 - <(printf '%s\n' "${expected[@]}" | sort))
[ -z "$unexpected" ] && pass "nothing else installed" || fail "unexpected files: $unexpected"

# --- the metadata as installed ----------------------------------------------------------
desktop=$share/applications/$app_id.desktop
if out=$(desktop-file-validate "$desktop" 2>&1) && [ -z "$out" ]; then
    pass "desktop-file-validate"
else
    fail "desktop-file-validate: $out"
fi
metainfo=$share/metainfo/$app_id.metainfo.xml
if out=$(appstreamcli validate --no-net "$metainfo" 2>&1); then
    pass "appstreamcli validate --no-net"
else
    fail "appstreamcli validate --no-net: $out"
fi
grep -q "<id>$app_id</id>" "$metainfo" && pass "metainfo id $app_id" || fail "metainfo id is not $app_id"
grep -q "<release version=\"$version\"" "$metainfo" && pass "metainfo release $version" ||
    fail "metainfo has no release $version"
entry() { sed -n "s/^$1=//p" "$desktop"; }
[ "$(entry Icon)" = "$app_id" ] && pass "desktop entry icon $app_id" || fail "desktop entry Icon=$(entry Icon)"
[ -x "$root/usr/bin/$(entry Exec | cut -d' ' -f1)" ] && pass "desktop entry starts usr/bin/$(entry Exec)" ||
    fail "Exec=$(entry Exec) is not an installed program"

# --- the installed program ------------------------------------------------------------
e2e_display
e2e_window_manager
LANG=C.UTF-8 "$root/usr/bin/Calendar" >"$work/program.log" 2>&1 &
program=$!
started+=($program)
main_found() { main=$(find_window '^澄星万年历') && [ -n "$main" ]; }
if wait_until 150 main_found; then
    pass "the installed program shows its window"
    info_found() { info=$(find_window '日程信息$') && [ -n "$info" ]; }
    wait_until 150 info_found || fail "the information window did not appear"
    # Qt gives the window manager every size of the icon; the largest proves the set.
    for window in main info; do
        if xprop -len 1000000 -id "${!window}" _NET_WM_ICON 2>/dev/null | grep -q 'Icon (256 x 256)'; then
            pass "window icon set on the $window window (_NET_WM_ICON)"
        else
            fail "the $window window has no 256 px _NET_WM_ICON"
        fi
    done
    wm_class=$(xprop -id "$main" WM_CLASS | sed -n 's/.*= "[^"]*", "\([^"]*\)"/\1/p')
    [ "$wm_class" = "$(entry StartupWMClass)" ] && pass "StartupWMClass matches WM_CLASS $wm_class" ||
        fail "WM_CLASS class '$wm_class', desktop entry says '$(entry StartupWMClass)'"
else
    fail "the installed program's window did not appear"
    if kill -0 "$program" 2>/dev/null; then echo "(still running)"; else wait "$program"; echo "(ended with status $?)"; fi
    wmctrl -l
    cat "$work/program.log"
fi

e2e_finish
