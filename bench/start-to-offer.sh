#!/usr/bin/env bash
# Start to offer screen on a private Xvfb: the installer (vigil-setup, with its data in a
# temporary folder) against a bare Xlib program that maps a 540 x 380 window and draws one
# image, in the same run; prints both medians and their ratio.
#   bench/start-to-offer.sh BUILD_DIR [RUNS]
set -euo pipefail
build="${1:?build folder}"
runs="${2:-15}"
work="$(mktemp -d)"
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
# Xvfb picks a free display number and writes it once it accepts connections.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 & xvfb=$!
for _ in $(seq 200); do [ -s "$work/display" ] && break; sleep 0.05; done
export DISPLAY=":$(head -n1 "$work/display")"
# The installer with nothing around it: no device, no vendor service (its query fails quietly).
export VIGIL_REGISTRY="$work/registry.json" VIGIL_APPDATA="$work/appdata" VIGIL_WINDOW_FOLDER="$work/windows"
export VIGIL_VENDOR_URL="http://127.0.0.1:9"
mkdir -p "$work/windows"
cp "$build/bin/vigil-setup" "$work/vigil-setup"
bare="$("$build/bin/bench_start_to_offer" "$runs" "$build/bin/bench_bare_xlib_window")"
installer="$("$build/bin/bench_start_to_offer" "$runs" "$work/vigil-setup")"
echo "start to offer screen, median of $runs runs on Xvfb:"
echo "  bare Xlib window with one image: $bare ms"
echo "  vigil-setup:                     $installer ms"
awk -v a="$installer" -v b="$bare" 'BEGIN { printf "  ratio: %.1f\n", a / b }'
