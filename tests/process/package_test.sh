#!/usr/bin/env bash
# The Debian package of this build: cpack makes it and dpkg-deb unpacks it
# into a scratch root. From there the programs run as they are (no
# LD_LIBRARY_PATH), the desktop entry validates and names a program and an
# icon that are there, the package depends on what the programs load, and the
# installed command line keeps its data in the user's folder, not beside
# itself (this test may run as root, who could write there).
# Needs cpack, dpkg-deb, dpkg-shlibdeps, desktop-file-validate, identify, curl.
#   package_test.sh BUILD_DIR VERSION
set -u
build=$1
version=$2
scratch=$(mktemp -d)
trap 'kill "${server:-}" 2>/dev/null; rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*"; for log in "$scratch"/*.log; do echo "--- $log"; tail -n 30 "$log"; done; exit 1; }
export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/config XDG_RUNTIME_DIR=$scratch/home
unset XDG_DATA_HOME LD_LIBRARY_PATH DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"

cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || fail "cpack failed"
debs=("$scratch"/out/*.deb)
[[ ${#debs[@]} -eq 1 && -f ${debs[0]} ]] || fail "expected one package, found: ${debs[*]}"
deb=${debs[0]}
[[ $(dpkg-deb -f "$deb" Package) == velkarin ]] || fail "package name"
[[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "package version: $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
for needed in libqt6webenginecore6 libqt6webenginecore6-bin libcurl4 fonts-noto-cjk libsecret-1-0; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "the package does not depend on $needed: $depends"
done

root=$scratch/root
dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x failed"
bin=$root/usr/bin
share=$root/usr/share
for program in velkarin velkarin-cli velkarin-services; do
  [[ -x $bin/$program ]] || fail "no usr/bin/$program"
done
[[ $("$bin/velkarin" --version) == "velkarin $version" ]] || fail "the installed program does not run: $("$bin/velkarin" --version 2>&1)"

entry=$share/applications/velkarin.desktop
desktop-file-validate "$entry" >"$scratch/validate.log" 2>&1 || fail "the desktop entry does not validate"
[[ ! -s $scratch/validate.log ]] || fail "the desktop entry has warnings"
grep -qx 'Name=Velkarin查号软件' "$entry" || fail "the entry's name"
grep -qx 'Exec=velkarin' "$entry" || fail "the entry does not start velkarin"
icon=$(sed -n 's/^Icon=//p' "$entry")
[[ -f $share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "no scalable icon $icon"
png=$share/icons/hicolor/256x256/apps/$icon.png
[[ $(identify -format '%m %wx%h' "$png" 2>/dev/null) == "PNG 256x256" ]] || fail "no 256x256 PNG icon $icon"

# The packaged stand-in serves a portal; the packaged command line collects
# today's overdue plates from it and keeps the day's file.
coproc SERVER { exec "$bin/velkarin-services" --port 0 --portal-overdue 5 2>"$scratch/services.log"; }
server=$SERVER_PID
read -r -t 60 banner <&"${SERVER[0]}" || fail "the packaged stand-in did not start"
base=${banner##* }
curl -s -D - -o /dev/null "$base/m/login?username=demo" | sed -n 's/^Set-Cookie: \(JSESSIONID=[^;]*\).*/\1/Ip' \
  >"$scratch/cookies.txt"
[[ -s $scratch/cookies.txt ]] || fail "no sign-in at the stand-in"
"$bin/velkarin-cli" overdue --portal "$base" --glbm 440300 --hpzl 02 --cookie-file "$scratch/cookies.txt" \
  >"$scratch/overdue.log" 2>&1 || fail "the packaged command line could not collect"
[[ -n $(ls -A "$HOME/.local/share/velkarin/data" 2>/dev/null) ]] || fail "no day's file in the user's data folder"
[[ ! -e $bin/data ]] || fail "the installed program wrote beside itself"
echo "package $(basename "$deb") unpacks and runs; data in the user's folder"
