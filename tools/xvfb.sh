# Sourced by ./dev and tools/run-app: start_private_xvfb starts an Xvfb of
# its own, exports DISPLAY and sets xvfb_pid, the server's process id, by
# which the caller stops it.

start_private_xvfb() {
    # Xvfb picks a free display itself and writes its number, so two runs
    # started together never share (and then lose) one server. -noreset keeps
    # it from resetting whenever its last client leaves: a client connecting
    # during such a reset would find no display.
    local number_file
    number_file=$(mktemp /tmp/fv-display.XXXXXX)
    Xvfb -displayfd 5 -screen 0 1920x1080x24 -nolisten tcp -noreset 5>"$number_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do
        [ -s "$number_file" ] && grep -q . "$number_file" && break
        sleep 0.05
    done
    export DISPLAY=":$(head -n 1 "$number_file" | tr -d '[:space:]')"
    rm -f "$number_file"
    # The number comes as soon as the socket exists; wait until the server
    # answers, so the first client does not find it still starting.
    for _ in $(seq 200); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.05
    done
}
