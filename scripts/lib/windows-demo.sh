# The Windows demo, sourced by scripts/windows --demo once the Wine prefix and Xvfb are up: the
# end-to-end runs of scripts/lib/windows-e2e.sh clicked through as a user would (the offer screen,
# the install button, the checks, the downloads, the hand-off; the network error screen of a
# missing catalogue; the unlock screen of a locked iPhone), with a picture of each screen taken
# from the window's own pixels into OUT-DIR, then the start to the offer screen of vigil-setup.exe
# under Wine against the Linux build (bench/start-to-offer-wine.sh).

windows_demo() { # BUILD-DIR OUT-DIR
    local build="$1" out="$2"
    source "$ROOT/scripts/lib/windows-e2e.sh"
    rm -rf "$out"
    mkdir -p "$out"
    VIGIL_E2E_SHOTS="$out" windows_e2e "$build" "$out/runs" || return 1
    echo "Screenshots of every screen: $out"
    build_targets "$ROOT/build" vigil-setup bench_start_to_offer >/dev/null
    "$ROOT/bench/start-to-offer-wine.sh" "$ROOT/build" "$build" 5 2>/dev/null
}
