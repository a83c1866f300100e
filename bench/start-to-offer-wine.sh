#!/usr/bin/env bash
# Start to offer screen of the Windows build under Wine against the Linux build, in the same run
# on one private Xvfb: vigil-setup.exe (in a Wine prefix of its own, made here) and vigil-setup,
# each started RUNS times with nothing around it (no device, the vendor service's query failing
# at once). The first start in the fresh prefix is printed on its own (Wine sets up its fonts and
# windows then); the medians count the later ones. The machine's load shows in the Wine figure
# far more than in the Linux one: run it a few times.
#   bench/start-to-offer-wine.sh LINUX_BUILD_DIR WINDOWS_BUILD_DIR [RUNS]
# Set DISPLAY_NUMBER to choose the Xvfb's display number (default: Xvfb picks a free one).
set -euo pipefail
linux="${1:?Linux build folder}"
windows="${2:?Windows build folder}"
runs="${3:-7}"
work="$(mktemp -d /tmp/vigil-offer-wine.XXXXXX)"
xvfb=""
cleanup() {
    WINEPREFIX="$work/prefix" wineserver -k >/dev/null 2>&1 || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
if [ -n "${DISPLAY_NUMBER:-}" ]; then
    Xvfb ":$DISPLAY_NUMBER" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 & xvfb=$!
    for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$DISPLAY_NUMBER" ] && break; sleep 0.05; done
    export DISPLAY=":$DISPLAY_NUMBER"
else
    # Xvfb picks a free display number and writes it once it accepts connections.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 & xvfb=$!
    for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
    export DISPLAY=":$(head -n1 "$work/display")"
fi

# The installer with nothing around it, on both systems.
export VIGIL_VENDOR_URL="http://127.0.0.1:9"
export VIGIL_REGISTRY="$work/registry.json" VIGIL_APPDATA="$work/appdata" VIGIL_WINDOW_FOLDER="$work/windows"
mkdir -p "$work/windows" "$work/linux" "$work/windows-program"
cp "$linux/bin/vigil-setup" "$work/linux/vigil-setup"
cp "$windows/bin/vigil-setup.exe" "$work/windows-program/vigil-setup.exe"

export WINEPREFIX="$work/prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
mkdir -p "$WINEPREFIX"
wineserver -p
wineboot --init >/dev/null 2>&1
fonts="$WINEPREFIX/drive_c/windows/Fonts"
mkdir -p "$fonts"
for f in /usr/share/wine/fonts/tahoma*.ttf /usr/share/fonts/truetype/wqy/wqy-microhei.ttc; do
    [ -e "$f" ] && ln -sf "$f" "$fonts/"
done
# Under Wine the data folder is a Windows path in the prefix.
wine_appdata="$(winepath -w "$work/appdata-wine")"
wine_program="$(winepath -w "$work/windows-program/vigil-setup.exe")"

bench="$linux/bin/bench_start_to_offer"
wine="$(command -v wine)"
# Shown means the install button's red at its middle: Wine maps the window before its first
# picture. A killed program under Wine holds the next start of the same program back for about
# 2 s while Wine tidies up after it: each run under Wine waits 5 s, untimed, before the next.
red=c0392b
# The first two starts in the fresh prefix set up Wine's fonts and windows: printed, not counted.
first="$(VIGIL_APPDATA="$wine_appdata" "$bench" --colour $red --settle 5000 2 "$wine" "$wine_program" 2>&1 >/dev/null |
    awk '{print $3}' | paste -sd, | sed 's/,/ and /')"
under_wine="$(VIGIL_APPDATA="$wine_appdata" "$bench" --colour $red --settle 5000 "$runs" "$wine" "$wine_program")"
on_linux="$("$bench" --colour $red "$runs" "$work/linux/vigil-setup")"
echo "start to offer screen on one Xvfb, median of $runs runs:"
echo "  vigil-setup.exe under Wine:  $under_wine ms (the first two starts in a fresh prefix: $first ms)"
echo "  vigil-setup on Linux:        $on_linux ms"
awk -v a="$under_wine" -v b="$on_linux" 'BEGIN { printf "  ratio: %.1f\n", a / b }'
