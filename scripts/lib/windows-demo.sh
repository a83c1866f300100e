# The Windows demo, sourced by scripts/windows --demo once the Wine prefix and Xvfb are up.
# Each frame layout is shown by the Windows build's toolkit in a real window under Wine; the
# window's own pixels are taken from the X server (xwd) and saved beside the picture the program
# saved of what it presented. The Linux build shows the same layout on the same display, and the
# time from start to the window on screen is printed for both.

# Milliseconds since the epoch.
now_ms() { date +%s%3N; }

# Starts COMMAND... with its output in LOG and waits for it to say "shown": shown_ms is then the
# milliseconds it took and shown_pid the program's id. Fails after 20 s.
shown_after() {
    local log="$1" start
    shift
    rm -f "$log"
    start=$(now_ms)
    "$@" >"$log" 2>&1 &
    shown_pid=$!
    for _ in $(seq 400); do
        grep -q '^shown' "$log" 2>/dev/null && { shown_ms=$(($(now_ms) - start)); return 0; }
        kill -0 "$shown_pid" 2>/dev/null || break
        sleep 0.05
    done
    cat "$log" >&2
    return 1
}

# The largest X window of a program (by its WM_CLASS name).
x_window_of() { # PROGRAM
    xwininfo -root -tree | grep -F "(\"$1\"" |
        sed -n 's/^ *\(0x[0-9a-f]*\) .* \([0-9]*\)x\([0-9]*\)+.*/\2 \3 \1/p' |
        awk '{print $1 * $2, $3}' | sort -n | tail -1 | awk '{print $2}'
}

windows_demo() { # BUILD-DIR OUT-DIR
    local build="$1" out="$2"
    mkdir -p "$out"
    cmake -S "$ROOT" -B "$ROOT/build" -G Ninja >/dev/null
    cmake --build "$ROOT/build" -j "$JOBS" --target vigil-render-layout >/dev/null
    local name layout id ms
    while read -r name layout args; do
        shown_after "$out/$name-windows.log" wine "$build/bin/vigil-render-layout.exe" \
            "$layout" "Z:$out/$name-windows.png" --hold 1500 $args || return 1
        ms=$shown_ms
        id=$(x_window_of vigil-render-layout.exe)
        [ -n "$id" ] && xwd -id "$id" -silent >"$out/$name-windows.xwd" &&
            python3 "$ROOT/scripts/lib/xwd_to_png.py" "$out/$name-windows.xwd" \
                "$out/$name-windows-x.png" && rm -f "$out/$name-windows.xwd"
        wait "$shown_pid"
        shown_after "$out/$name-linux.log" "$ROOT/build/bin/vigil-render-layout" \
            "$layout" "$out/$name-linux.png" --hold 300 $args || return 1
        wait "$shown_pid"
        echo "$name: window on screen after ${ms} ms under Wine, ${shown_ms} ms on Linux;" \
            "$out/$name-windows.png (as presented), $out/$name-windows-x.png (from the X server)"
    done <<'LAYOUTS'
main MainFrame/VigilFrame.dat --as 1012=skip --as 1028=skip --as 1029=skip
error ErrorFrame/ErrorFrame.dat --as 1009=skip --as 1010=skip --as 1019=skip --as 1018=skip --as 1022=skip
message MessageFrame/MessageFrame.dat
menu menuframe/menuframe.dat
setting SettingFrame/setting.dat
LAYOUTS
}
