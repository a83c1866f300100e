# The whole program under Wine against the simulated world, sourced by scripts/windows once the
# Wine prefix and its Xvfb are up (WINEPREFIX and DISPLAY set). vigil-setup.exe runs as a user
# runs it: from a folder of its own with debuglog.cfg beside it, the vendor's download service
# (the Linux build's, on loopback) named by VIGIL_VENDOR_URL, the simulated Apple support in the
# prefix. Clicks go to the X server (xdotool), pictures are the windows' own pixels (xwd -id).
#
# Runs, each with the program started afresh:
#   missing-catalogue  the service answers 404 for the catalogue: the install button shows the
#                      network error screen
#   locked             an iPhone with its screen locked: the checks show the unlock screen
#   install            an iPhone on iOS 6.1.2: one click walks through the checks, downloads and
#                      hand-off; the stand-in suite's /crypt decodes to the exact command line;
#                      the program exits 0
# A run whose pieces the build does not have yet is reported as not run, with what is missing.

# Milliseconds since the epoch.
e2e_now_ms() { date +%s%3N; }

# Processes of this prefix whose command line holds TEXT (the prefix's own, never another's).
e2e_prefix_pids() { # TEXT
    local p
    for p in /proc/[0-9]*; do
        grep -qzF -- "$1" "$p/cmdline" 2>/dev/null || continue
        grep -qzxF "WINEPREFIX=$WINEPREFIX" "$p/environ" 2>/dev/null && echo "${p#/proc/}"
    done
    return 0
}

# Ends vigil-setup.exe of this prefix and waits until it is gone.
e2e_end_program() {
    wine taskkill /F /IM vigil-setup.exe >/dev/null 2>&1 || true
    local pid
    for _ in $(seq 100); do
        [ -z "$(e2e_prefix_pids vigil-setup.exe)" ] && break
        sleep 0.1
    done
    for pid in $(e2e_prefix_pids vigil-setup.exe); do kill -9 "$pid" 2>/dev/null || true; done
    [ -n "${e2e_program:-}" ] && wait "$e2e_program" 2>/dev/null || true
    e2e_program=""
}

e2e_log_file() { ls "$e2e_dir/program/log/"*.log 2>/dev/null | head -n1; }

# Fails the run: what happened, the program's log and output, the service's errors and a picture
# of every window the program shows.
e2e_fail() { # WHY
    echo "windows e2e [$e2e_name]: FAILED: $1" >&2
    local f
    f="$(e2e_log_file)"
    if [ -n "$f" ]; then
        echo "--- the program's log ($f):" >&2
        cat "$f" >&2
    else
        echo "--- the program wrote no log" >&2
    fi
    [ -s "$e2e_dir/program.out" ] && { echo "--- its output:" >&2; tail -n 40 "$e2e_dir/program.out" >&2; }
    [ -s "$e2e_dir/service.err" ] && { echo "--- the service's errors:" >&2; cat "$e2e_dir/service.err" >&2; }
    e2e_capture_all failure || true
    return 1
}

# True once the program's log holds TEXT; false after SECONDS or once the program ended
# without it.
e2e_wait_log() { # TEXT SECONDS
    local deadline=$((SECONDS + $2)) f
    while [ $SECONDS -lt "$deadline" ]; do
        f="$(e2e_log_file)"
        [ -n "$f" ] && grep -qF -- "$1" "$f" && return 0
        if [ -n "${e2e_program:-}" ] && ! kill -0 "$e2e_program" 2>/dev/null; then
            f="$(e2e_log_file)"
            [ -n "$f" ] && grep -qF -- "$1" "$f"
            return $?
        fi
        sleep 0.1
    done
    return 1
}

# The viewable top-level X windows of the program as "ID WIDTH HEIGHT X Y", one a line.
e2e_windows() {
    local id
    for id in $(xwininfo -root -tree 2>/dev/null | awk '/\("vigil-setup.exe" / {print $1}'); do
        xwininfo -id "$id" 2>/dev/null | awk -v id="$id" '
            /Absolute upper-left X/ {x = $NF} /Absolute upper-left Y/ {y = $NF}
            /^ *Width:/ {w = $NF} /^ *Height:/ {h = $NF}
            /Map State: IsViewable/ {v = 1}
            END { if (v && w > 1 && h > 1) print id, w, h, x, y }'
    done
}

# Waits for a viewable window of the program of WIDTH x HEIGHT; sets e2e_win_id/_x/_y.
e2e_wait_window() { # WIDTH HEIGHT SECONDS
    local deadline=$((SECONDS + $3)) line
    while [ $SECONDS -lt "$deadline" ]; do
        line="$(e2e_windows | awk -v w="$1" -v h="$2" '$2 == w && $3 == h' | head -n1)"
        if [ -n "$line" ]; then
            read -r e2e_win_id _ _ e2e_win_x e2e_win_y <<<"$line"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# The window's own pixels (alpha kept) as SHOTS/NAME.png.
e2e_capture() { # WINDOW-ID NAME
    local raw="$e2e_dir/$2.xwd"
    if xwd -id "$1" -silent >"$raw" 2>/dev/null &&
        python3 "$ROOT/scripts/lib/xwd_to_png.py" "$raw" "$e2e_shots/$2.png"; then
        rm -f "$raw"
        echo "  screenshot: $e2e_shots/$2.png"
        return 0
    fi
    echo "  no screenshot $2: the window $1 went away meanwhile" >&2
    return 1
}

# The main window as it is now, as SHOTS/NAME.png: Wine makes a new X window for it when its
# style changes, so it is looked up afresh each time.
e2e_capture_main() { # NAME
    e2e_wait_window 540 380 10 && e2e_capture "$e2e_win_id" "$1"
}

# Every window the program shows now, as SHOTS/NAME-N.png.
e2e_capture_all() { # NAME
    local n=0 id
    while read -r id _; do
        [ -n "$id" ] || continue
        n=$((n + 1))
        e2e_capture "$id" "$1-$n" >&2 || true
    done < <(e2e_windows)
}

# A click at (X, Y) of the window found last, through the X server's test extension.
e2e_click() { # X Y
    xdotool mousemove --sync $((e2e_win_x + $1)) $((e2e_win_y + $2)) click 1
}

# The download service of the Linux build on 127.0.0.1 with ARGS; sets VIGIL_VENDOR_URL.
e2e_start_service() { # ARGS...
    "$e2e_linux/bin/vigil-download-service" --requests "$e2e_dir/requests.txt" "$@" \
        >"$e2e_dir/service.port" 2>"$e2e_dir/service.err" &
    e2e_service=$!
    for _ in $(seq 100); do [ -s "$e2e_dir/service.port" ] && break; sleep 0.05; done
    local port
    port="$(head -n1 "$e2e_dir/service.port")"
    [ -n "$port" ] || { e2e_fail "the download service did not start"; return 1; }
    export VIGIL_VENDOR_URL="http://127.0.0.1:$port"
}

e2e_stop_service() {
    [ -n "${e2e_service:-}" ] && { kill "$e2e_service" 2>/dev/null || true; wait "$e2e_service" 2>/dev/null || true; }
    e2e_service=""
}

# A fresh folder for run NAME with the program copied into program/ beside debuglog.cfg, an
# empty data folder, and the start gate open.
e2e_begin() { # NAME
    e2e_name="$1"
    e2e_dir="$e2e_root/$1"
    rm -rf "$e2e_dir"
    mkdir -p "$e2e_dir/program"
    cp "$e2e_build/bin/vigil-setup.exe" "$e2e_dir/program/"
    touch "$e2e_dir/program/debuglog.cfg"
    rm -rf "$e2e_appdata"
    # No suite installed and no start gate: the key of both goes.
    wine reg delete 'HKLM\SOFTWARE\NELQ\Tarvo' /f >/dev/null 2>&1 || true
    echo "windows e2e [$1]:"
}

# Starts the program as a user would: from its folder. e2e_started_ms is when.
e2e_start_program() {
    e2e_started_ms=$(e2e_now_ms)
    (cd "$e2e_dir/program" && exec wine ./vigil-setup.exe) >"$e2e_dir/program.out" 2>&1 &
    e2e_program=$!
}

# Waits for the offer screen: the 540 x 380 main window, on the system's own windows.
e2e_wait_offer() {
    e2e_wait_window 540 380 60 || { e2e_fail "the offer window did not appear"; return 1; }
    e2e_offer_ms=$(($(e2e_now_ms) - e2e_started_ms))
    e2e_wait_log "Start: display win32" 30 || { e2e_fail "the program did not name the Windows display"; return 1; }
    echo "  offer window mapped after ${e2e_offer_ms} ms"
}

# Where the main window is now, once it stays put: the program places it after it shows.
e2e_settle_main() {
    local last="" now
    for _ in $(seq 50); do
        e2e_wait_window 540 380 10 || return 1
        now="$e2e_win_x,$e2e_win_y"
        [ "$now" = "$last" ] && return 0
        last="$now"
        sleep 0.2
    done
    return 1
}

e2e_click_install() {
    e2e_settle_main || { e2e_fail "the main window did not settle"; return 1; }
    # The install button's middle: (165, 315) + (210, 42) / 2 in the main window.
    e2e_click 270 336
}

# The catalogue answers 404: the install button shows the network error screen.
e2e_run_missing_catalogue() {
    e2e_begin missing-catalogue
    e2e_start_service --root "$e2e_dir" --fault "/Zidiz/debVigilsafe.dat:status:404:-1" || return 1
    e2e_start_program
    e2e_wait_offer || return 1
    e2e_wait_log "MESS 10121 Type 0 Process 0 Error -404" 30 ||
        { e2e_fail "the catalogue's 404 was not logged"; return 1; }
    e2e_wait_log "Not found User Loacl Model" 1 || { e2e_fail "the failed query was not logged"; return 1; }
    grep -q "GET /Zidiz/debVigilsafe.dat" "$e2e_dir/requests.txt" ||
        { e2e_fail "the service saw no catalogue request"; return 1; }
    e2e_capture_main missing-catalogue-1-offer || { e2e_fail "no picture of the offer screen"; return 1; }
    e2e_click_install || return 1
    e2e_wait_window 353 238 20 || { e2e_fail "no error screen after the install button"; return 1; }
    e2e_capture "$e2e_win_id" missing-catalogue-2-error || { e2e_fail "no picture of the error screen"; return 1; }
    kill -0 "$e2e_program" 2>/dev/null || { e2e_fail "the program ended"; return 1; }
    e2e_end_program
    e2e_stop_service
    echo "  the network error screen shows after the catalogue's 404"
}

# The simulated world's Windows pieces: the Apple support's setup and the stand-ins' sample
# world. Sets e2e_missing to what is not built yet.
e2e_world_ready() {
    e2e_missing=""
    [ -x "$e2e_build/bin/vigil-sim-apple-setup.exe" ] || e2e_missing+=" vigil-sim-apple-setup.exe"
    [ -s "$e2e_build/sim/world/catalogue.json" ] || e2e_missing+=" the Windows sample world"
    [ -z "$e2e_missing" ]
}

# The simulated world around the program: the Apple support installed in the prefix (its
# registry and service) with one iPhone on iOS 6.1.2 from the demo's scenario (LOCKED: its screen
# locked), and the stand-ins scripted to succeed and record their runs; the suite keeps its
# window 4 s, as a real one works a while, so the hand-off screen can be seen. Windows paths
# throughout: the programs read them.
e2e_world() { # LOCKED(true|false)
    python3 - "$ROOT/sim/apple/demo-scenario.json" "$e2e_dir/iphone.json" "$1" <<'PY'
import json, sys
scenario = json.load(open(sys.argv[1]))
device = scenario["devices"][0]
device["values"][""]["ProductVersion"] = "6.1.2"
device["locked"] = sys.argv[3] == "true"
json.dump(scenario, open(sys.argv[2], "w"), indent=1)
PY
    e2e_udid="$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["devices"][0]["udid"])' "$e2e_dir/iphone.json")"
    VIGIL_DEVICE_SCENARIO="$(winepath -w "$e2e_dir/iphone.json")"
    VIGIL_DEVICE_CONTROL="$(winepath -w "$e2e_dir/device.ctl")"
    export VIGIL_DEVICE_SCENARIO VIGIL_DEVICE_CONTROL
    wine "$e2e_build/bin/vigil-sim-apple-setup.exe" >"$e2e_dir/apple-setup.out" 2>&1 ||
        { cat "$e2e_dir/apple-setup.out" >&2; e2e_fail "the simulated Apple support did not install"; return 1; }
    mkdir -p "$e2e_dir/suite"
    python3 - "$e2e_dir/standins.json" "$(winepath -w "$e2e_dir")" <<'PY'
import json, sys
out, folder = sys.argv[1], sys.argv[2]
json.dump({
    "setup": {"record": folder + "\\setup-runs.json", "exit": 0, "installPath": folder + "\\suite"},
    "driver": {"record": folder + "\\driver-runs.json", "exit": 0},
    "suite": {"record": folder + "\\suite-runs.json", "exit": 0, "linger": 4000},
}, open(out, "w"), indent=1)
PY
    VIGIL_SIM_SCRIPT="$(winepath -w "$e2e_dir/standins.json")"
    export VIGIL_SIM_SCRIPT
}

# The service with the Windows sample world: the catalogue (gzip) and the stand-ins it names.
e2e_start_world_service() {
    local world="$e2e_build/sim/world"
    e2e_start_service --root "$world" --catalogue "$world/catalogue.json:gzip"
}

# An iPhone with its screen locked: after the install button the checks show the unlock screen;
# unlocked, the screen closes by itself.
e2e_run_locked() {
    if ! e2e_world_ready; then
        echo "windows e2e [locked]: NOT YET RUN: the build has no$e2e_missing"
        return 0
    fi
    e2e_begin locked
    e2e_start_world_service || return 1
    e2e_world true || return 1
    e2e_start_program
    e2e_wait_offer || return 1
    e2e_wait_log "DEF_MESS_SHOWFIRSTDLG  MoveWindow 1" 30 || { e2e_fail "the iPhone was not seen"; return 1; }
    e2e_capture_main locked-1-offer || { e2e_fail "no picture of the offer screen"; return 1; }
    e2e_click_install || return 1
    e2e_wait_log "DEF_MESS_SHOWUNLOCKDLG" 120 || { e2e_fail "the unlock screen was not logged"; return 1; }
    e2e_wait_window 353 238 20 || { e2e_fail "no unlock screen"; return 1; }
    e2e_capture "$e2e_win_id" locked-2-unlock || { e2e_fail "no picture of the unlock screen"; return 1; }
    kill -0 "$e2e_program" 2>/dev/null || { e2e_fail "the program ended"; return 1; }
    # Unlocked, the checks go on and the screen goes away.
    wine "$e2e_build/bin/vigil-sim-apple-setup.exe" --control "$VIGIL_DEVICE_CONTROL" unlock iphone \
        >"$e2e_dir/unlock.out" 2>&1 || { cat "$e2e_dir/unlock.out" >&2; e2e_fail "the iPhone could not be unlocked"; return 1; }
    local gone=""
    for _ in $(seq 300); do
        e2e_windows | awk '$2 == 353 && $3 == 238' | grep -q . || { gone=1; break; }
        sleep 0.1
    done
    [ -n "$gone" ] || { e2e_fail "the unlock screen stayed after the iPhone was unlocked"; return 1; }
    e2e_end_program
    e2e_stop_service
    echo "  the unlock screen shows for the locked iPhone and goes once it is unlocked"
}

# What the stand-in suite recorded: its /crypt argument, decoded by the Linux build's vigil-crypt,
# is the text the suite decoded and the exact command line the program builds for the device its
# log names, its folder and its window; the window it names is the one that got the suite's
# message (the suite posted it and the program logged its arrival).
e2e_check_crypt() {
    local record="$e2e_dir/suite-runs.json"
    [ -s "$record" ] || { e2e_fail "the stand-in suite recorded no run"; return 1; }
    local encoded folder
    encoded="$(head -n1 "$record" | python3 -c '
import json, sys
argv = json.loads(sys.stdin.read())["argv"]
print(next((argv[i + 1] for i in range(len(argv) - 1) if argv[i] == "/crypt"), ""))')"
    [ -n "$encoded" ] || { e2e_fail "the suite got no /crypt argument"; return 1; }
    "$e2e_linux/bin/vigil-crypt" decode "$encoded" >"$e2e_dir/crypt.txt" ||
        { e2e_fail "the /crypt argument does not decode: $encoded"; return 1; }
    folder="$(winepath -w "$e2e_dir/program")"
    # The device the program's log names is the scenario's.
    tr -d '\r' <"$(e2e_log_file)" | cut -f2- | grep -qxF "DEVID=$e2e_udid" ||
        { e2e_fail "the log names no device $e2e_udid"; return 1; }
    python3 - "$record" "$e2e_dir/crypt.txt" "$e2e_udid" "$folder" <<'PY' || { e2e_fail "the suite's command line is not the one sent"; return 1; }
import json, re, sys
run = json.loads(open(sys.argv[1], encoding="utf-8").readline())
decoded = open(sys.argv[2], encoding="utf-8").read()
if decoded.endswith("\n"):
    decoded = decoded[:-1]
udid, folder = sys.argv[3], sys.argv[4]
hwnd = run.get("switches", {}).get("hwnd", "")
expected = '  /debmodel /Vigil /deviceid %s /currpath "%s" /hwnd %s' % (udid, folder, hwnd)
problems = []
if decoded != run.get("crypt"):
    problems.append("vigil-crypt decodes %r, the suite decoded %r" % (decoded, run.get("crypt")))
if not re.fullmatch(r"[1-9][0-9]*", hwnd):
    problems.append("no window number in /hwnd: %r" % hwnd)
if decoded != expected:
    problems.append("decoded %r, expected %r" % (decoded, expected))
if run.get("problems"):
    problems.append("the suite found: %s" % ", ".join(run["problems"]))
if not run.get("hostMessageSent"):
    problems.append("the suite could not message the window /hwnd names")
for p in problems:
    print("  " + p, file=sys.stderr)
print("  /crypt decodes to: %s" % decoded)
sys.exit(1 if problems else 0)
PY
}

# One click on the install button walks through the checks, the downloads and the hand-off; the
# stand-in suite gets the exact command line; the program exits 0.
e2e_run_install() {
    if ! e2e_world_ready; then
        echo "windows e2e [install]: NOT YET RUN: the build has no$e2e_missing"
        return 0
    fi
    e2e_begin install
    e2e_start_world_service || return 1
    e2e_world false || return 1
    e2e_start_program
    e2e_wait_offer || return 1
    e2e_wait_log "DEF_MESS_SHOWFIRSTDLG  MoveWindow 1" 30 || { e2e_fail "the iPhone was not seen"; return 1; }
    e2e_capture_main install-1-offer || { e2e_fail "no picture of the offer screen"; return 1; }
    e2e_click_install || return 1
    e2e_wait_log "MESS 10151 Type 1 " 20 || { e2e_fail "the install did not start"; return 1; }
    e2e_capture_main install-2-checking || true
    e2e_wait_log "DEF_MESS_IN_END  SetStep(2)" 120 || e2e_wait_log "DEF_TEST_TARVO" 5 ||
        { e2e_fail "the suite's setup did not finish"; return 1; }
    e2e_wait_log "MESS 10151 Type 7" 60 || { e2e_fail "the device checks did not run"; return 1; }
    e2e_capture_main install-3-step2 || true
    e2e_wait_log "MESS 10151 Type 15" 60 || { e2e_fail "the device checks did not finish"; return 1; }
    e2e_wait_log "MESS 10305 Type 500" 120 || { e2e_fail "no package was downloaded"; return 1; }
    e2e_capture_main install-4-step3 || true
    e2e_wait_log "DEF_MESS_SHOWCALLTVDLG" 120 || { e2e_fail "the hand-off did not begin"; return 1; }
    e2e_wait_log "WM_INIFIRST_MSG" 60 || { e2e_fail "the suite did not take the program over"; return 1; }
    e2e_capture_main install-5-handoff || true
    local rc=0 ended=""
    for _ in $(seq 600); do
        kill -0 "$e2e_program" 2>/dev/null || { ended=1; break; }
        sleep 0.1
    done
    [ -n "$ended" ] || { e2e_fail "the program did not end after the hand-off"; return 1; }
    wait "$e2e_program" || rc=$?
    e2e_program=""
    [ "$rc" = 0 ] || { e2e_fail "the program exited with $rc"; return 1; }
    e2e_wait_log "DEF_MESS_CLOSEALL" 1 || { e2e_fail "the program ended without closing all"; return 1; }
    e2e_check_crypt || return 1
    grep -q '^\[complete\]' "$e2e_dir/program/save.ini" 2>/dev/null ||
        { e2e_fail "save.ini has no completed steps"; return 1; }
    e2e_stop_service
    echo "  exit 0 after the hand-off; save.ini: $(tr -d '\r' <"$e2e_dir/program/save.ini" | paste -sd' ')"
}

# windows_e2e BUILD-DIR OUT-DIR [RUN...]: the runs named (default all); screenshots in
# OUT-DIR/shots (or VIGIL_E2E_SHOTS). Returns non-zero on the first failure.
windows_e2e() {
    e2e_build="$1"
    e2e_root="$2"
    shift 2
    local runs=("$@")
    [ ${#runs[@]} -gt 0 ] || runs=(missing-catalogue locked install)
    e2e_linux="$ROOT/build"
    e2e_shots="${VIGIL_E2E_SHOTS:-$e2e_root/shots}"
    e2e_appdata="$WINEPREFIX/drive_c/users/$(whoami)/AppData/Roaming/Tarvo"
    e2e_program="" e2e_service=""
    rm -rf "$e2e_root"
    mkdir -p "$e2e_root" "$e2e_shots"
    # The Linux host programs the runs use (the Linux build's packages first).
    install_packages
    build_targets "$e2e_linux" vigil-download-service vigil-crypt >/dev/null
    [ -n "${DISPLAY:-}" ] || { echo "windows e2e: no display"; return 1; }
    local run rc=0
    for run in "${runs[@]}"; do
        case "$run" in
        missing-catalogue) e2e_run_missing_catalogue || rc=1 ;;
        locked) e2e_run_locked || rc=1 ;;
        install) e2e_run_install || rc=1 ;;
        *) echo "windows e2e: no run named $run"; rc=2 ;;
        esac
        [ "$rc" = 0 ] || break
    done
    # A failed run leaves its program and service behind.
    e2e_end_program
    e2e_stop_service
    return "$rc"
}
