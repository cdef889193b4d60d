# shellcheck shell=sh
# Sourced by run-demo and screenshot.
#   demo_start BUILD STATE LOG [service options...]
# Starts the demo service in the background with its output in LOG and waits for its own
# banner: another service already on the port would answer too. Sets SERVICE (its pid) and
# API (the address it announced); shows the log and exits when it does not start.
# demo_stop ends it; call it from an EXIT trap set before demo_start.

demo_start() {
    build=$1 state=$2 log=$3
    shift 3
    mkdir -p "$state"
    "$build/corvane-demo-service" --state-dir "$state" "$@" >"$log" 2>&1 &
    SERVICE=$!
    tries=0
    until grep -q '^Listening on ' "$log" 2>/dev/null; do
        if ! kill -0 "$SERVICE" 2>/dev/null || [ "$tries" -gt 100 ]; then
            cat "$log" >&2
            echo "The demo service did not start (see above)." >&2
            exit 1
        fi
        tries=$((tries + 1))
        sleep 0.1
    done
    # shellcheck disable=SC2034 # read by the script that sources this
    API=$(sed -n 's/^Listening on //p' "$log")
}

demo_stop() {
    [ -n "${SERVICE:-}" ] || return 0
    kill "$SERVICE" 2>/dev/null || true
    wait "$SERVICE" 2>/dev/null || true
}
