# What the scripts that drive QuilloToDo's windows under Xvfb share (scripts/window-chrome,
# scripts/window-manager, scripts/end-to-end, scripts/full-disk): a scratch folder $work and the
# processes in `pids`, both gone when the script exits; its messages, named after it; the waits for
# windows and processes; keys and clicks. Sourced inside the display, after SECONDS=0.

script=$(basename "$0")
probe="/usr/bin/python3 $(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/testing/accessibility/atspi_probe.py"

work=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  # A file system a script mounted in $work goes before $work does.
  findmnt -rn -o TARGET | grep "^$work/" | sort -r | xargs -r -n 1 umount || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "$script: $*" >&2
  for log in "$work"/*.log; do echo "--- $(basename "$log")" >&2; tail -n 20 "$log" >&2; done
  exit 1
}
step() { echo "$script: [${SECONDS}s] $*"; }

# Settings, data, reminders and the runtime folder of the run's own, under $work; no update check
# or feedback leaves the machine.
isolate() {
  mkdir -p "$work/config/QuilloToDo" "$work/data" "$work/reminders"
  mkdir -m 700 "$work/runtime"
  export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"
  export QUILLOTODO_REMINDERS_DIR="$work/reminders" QT_QPA_PLATFORM=xcb
  export QUILLOTODO_UPDATE_FEED_URL=http://127.0.0.1:9/feed.xml
  unset QUILLOTODO_FEEDBACK_URL
}

# openbox runs its start-up command once it manages windows; a window mapped before may be lost.
start_openbox() {
  openbox --sm-disable --startup "touch $work/openbox-ready" >"$work/openbox.log" 2>&1 &
  pids+=($!)
  for _ in $(seq 100); do [[ -e $work/openbox-ready ]] && break; sleep 0.1; done
  [[ -e $work/openbox-ready ]] || fail "openbox did not start"
}

# The visible windows of process $1 (those whose title matches $2, when given). xdotool stops with
# an X error when a window goes away while it looks (a menu closing, a window shown anew): it looks
# again then, so that such a moment reads neither as "no window" nor as a failure.
windows_of() {
  local found
  for _ in $(seq 20); do
    found=$(xdotool search --all --onlyvisible --pid "$1" ${2:+--name "$2"} 2>"$work/xdotool.err") || true
    grep -q '^X Error' "$work/xdotool.err" || { [[ -z $found ]] || echo "$found"; return 0; }
  done
  return 1
}
# The visible window of process $1 whose title matches $2, once it is mapped.
await_window() {
  local found
  for _ in $(seq 300); do
    found=$(windows_of "$1" "$2" | head -n 1)
    [[ -n $found ]] && { echo "$found"; return 0; }
    sleep 0.1
  done
  return 1
}
# Until process $1 shows no window titled $2.
await_no_window() {
  local found
  for _ in $(seq 100); do
    found=$(windows_of "$1" "$2") && [[ -z $found ]] && return 0
    sleep 0.1
  done
  return 1
}
# Until process $1 has ended (a sanitizer build checks for leaks first); its exit status.
await_exit() {
  for _ in $(seq 300); do
    if ! kill -0 "$1" 2>/dev/null; then
      local status=0
      wait "$1" || status=$?
      return "$status"
    fi
    sleep 0.1
  done
  return 124
}
# Key presses $2... into window $1.
press() {
  xdotool windowfocus --sync "$1"
  xdotool key "${@:2}"
}
# Clicks the control of process $1 whose role is $2 and accessible name $3. On a loaded machine a
# new AT-SPI client can miss the accessibility bus's reply and abort: once more before that counts.
click() {
  local x y w h
  read -r x y w h < <($probe extents "$1" "$2" "$3") || read -r x y w h < <($probe extents "$1" "$2" "$3") ||
    fail "no $2 \"$3\" to click"
  xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
}
