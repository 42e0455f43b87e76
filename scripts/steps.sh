# Step lines for run.sh and test.sh (sourced by common.sh): each step says what it does when it
# starts and how long it took when it ends; a build shows its progress; what a step's tools print
# goes to a log, shown only when the step fails.

# Where the output is not a terminal (CI, a log file), a build prints a progress line at each
# tenth of its steps, and at the latest this many seconds after the last one.
STEP_PROGRESS_SECONDS=30

# "42 s", "3 min 07 s", "1 h 05 min".
step_duration()
{
    local s="$1"
    if [ "$s" -lt 60 ]; then
        echo "$s s"
    elif [ "$s" -lt 3600 ]; then
        printf '%d min %02d s\n' $((s / 60)) $((s % 60))
    else
        printf '%d h %02d min\n' $((s / 3600)) $((s % 3600 / 60))
    fi
}

# A path as the user is told it: from the repository root when inside it.
step_path()
{
    case "$1" in
        "$PWD"/*) echo "${1#"$PWD"/}" ;;
        *) echo "$1" ;;
    esac
}

step_start()
{
    STEP_STARTED=$SECONDS
    echo "==> $*"
}

# Ends the step started last with its time; returns the status it is given (0: done).
step_end()
{
    local status="${1:-0}"
    local took
    took=$(step_duration $((SECONDS - STEP_STARTED)))
    if [ "$status" -eq 0 ]; then
        echo "    done in $took"
    else
        echo "    failed after $took"
    fi
    return "$status"
}

# One step: says WHAT, runs COMMAND..., says how long it took. Returns the command's status. (A
# shell function run as COMMAND does not stop at its first failing command: chain it with &&.)
step_do()
{
    local what="$1"; shift
    step_start "$what"
    local status=0
    "$@" || status=$?
    step_end "$status"
}

# The end of a failed step's log, then where the whole log is.
step_show_log()
{
    local log="$1"
    tail -n 40 "$log" | sed 's/^/    | /'
    echo "    The whole log: $(step_path "$log")"
}

# Runs a command with its output in a log; on failure shows the log's end. Returns its status.
step_run_logged()
{
    local log="$1"; shift
    mkdir -p "$(dirname "$log")"
    if "$@" > "$log" 2>&1; then
        return 0
    else
        local status=$?
        step_show_log "$log"
        return "$status"
    fi
}

# Reads a Ninja build's output (status lines "[done/total] what", the commands' own output, and
# "FAILED:" blocks) and writes all of it to LOG. On a terminal the latest status line stays on one
# line; elsewhere a line "[done/total] percent, time" comes at each tenth of the steps and at the
# latest STEP_PROGRESS_SECONDS after the last one (the read's time-out lets it come while one long
# step runs). STEPS is the count known beforehand, until Ninja's own lines give it.
step_build_progress()
{
    local log="$1" total="$2"
    local tty=0 cols=80
    if [ -t 1 ]; then
        tty=1
        { read -r _ cols < <(stty size <&3 2>/dev/null) || cols=80; } 3>&1
        [[ "$cols" =~ ^[1-9][0-9]*$ ]] || cols=80
    fi
    local started=$SECONDS last_shown=$SECONDS
    local done=0 tenths_shown=0 show line part buf="" status_re='^\[([0-9]+)/([0-9]+)\] '
    {
        while :; do
            if IFS= read -r -t 1 part; then
                line="$buf$part"
                buf=""
            elif [ $? -gt 128 ]; then
                buf+="$part"   # timed out, maybe within a line
                line=""
            elif [ -n "$buf$part" ]; then
                line="$buf$part"   # a last line without a newline
                buf=""
            else
                break
            fi
            show=0
            if [ -n "$line" ]; then
                printf '%s\n' "$line" >&3
                if [[ "$line" =~ $status_re ]]; then
                    done=${BASH_REMATCH[1]}
                    total=${BASH_REMATCH[2]}
                    if [ "$tty" -eq 1 ]; then
                        printf '\r\033[K    %s' "${line:0:cols-5}"
                    elif [ "$total" -gt 0 ] && [ $((done * 10 / total)) -gt "$tenths_shown" ]; then
                        tenths_shown=$((done * 10 / total))
                        show=1
                    fi
                fi
            fi
            [ $((SECONDS - last_shown)) -ge "$STEP_PROGRESS_SECONDS" ] && show=1
            if [ "$show" -eq 1 ] && [ "$tty" -eq 0 ] && [ "$total" -gt 0 ]; then
                echo "    [$done/$total] $((done * 100 / total)) %, $(step_duration $((SECONDS - started)))"
                last_shown=$SECONDS
            fi
        done
    } 3> "$log"
    if [ "$tty" -eq 1 ]; then printf '\r\033[K'; fi
}

# The first failing command's messages from a Ninja log: its "FAILED:" line and what the command
# printed (the command line itself, long with every include folder, stays in the log), at most
# 60 lines. Where no command failed (CMake stopped the build), the log's end.
step_first_build_error()
{
    local log="$1"
    if grep -q '^FAILED: ' "$log"; then
        awk '
            /^FAILED: / { if (seen) exit; seen = 1; print; getline; next }
            seen && (/^\[[0-9]+\/[0-9]+\] / || /^ninja: /) { exit }
            seen { if (++n > 60) { print "(more in the log)"; exit } print }
        ' "$log" | sed 's/^/    | /'
    else
        tail -n 40 "$log" | sed 's/^/    | /'
    fi
}

# One build step: WHAT with STEPS (the count Ninja gives beforehand, empty when unknown), then
# COMMAND..., its whole output in LOG. On failure the first error, then where the log is. Returns
# the command's status.
step_build()
{
    local what="$1" steps="$2" log="$3"; shift 3
    case "$steps" in
        0) step_start "$what: up to date" ;;
        "") step_start "$what (log: $(step_path "$log"))" ;;
        *) step_start "$what: up to $steps steps (log: $(step_path "$log"))" ;;
    esac
    mkdir -p "$(dirname "$log")"
    local statuses
    "$@" 2>&1 | step_build_progress "$log" "${steps:-0}" && statuses=("${PIPESTATUS[@]}") || statuses=("${PIPESTATUS[@]}")
    if [ "${statuses[0]}" -ne 0 ]; then
        step_first_build_error "$log"
        echo "    The whole log: $(step_path "$log")"
    fi
    step_end "${statuses[0]}"
}
