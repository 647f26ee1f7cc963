#!/usr/bin/env bash
# The draw program as built, run from its own program folder under Xvfb and driven by real X
# input (xdotool):
#  1. without zj.mdb: "数据库出错", and after OK the program ends with exit code 0;
#  2. a draw of five, an F1 pressed while its stop still waits between winners, then F2: the F1
#     waits until the stop has made its last removal and then starts the next draw, which the
#     second F2 commits. Ten distinct winners in zj.mdb (read by mdb-export) and in ini.ini.
# Usage: x11_end_to_end.sh DRAW_EXECUTABLE BLANK_WINNERS_MDB
set -euo pipefail
draw=$1
blank=$2
work=$(mktemp -d)
xvfb=
program=
cleanup() {
  [ -n "$program" ] && kill "$program" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 0700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM

exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(cat "$work/display")

folder=$work/program
mkdir "$folder"
cp "$draw" "$folder/draw"
# ini.ini in GBK: ten tickets.
printf '[总抽奖人数]\r\n总抽奖人数=10\r\n' | iconv -f UTF-8 -t GBK >"$folder/ini.ini"

wait_for_window() {  # the program's visible windows, newest last
  for _ in $(seq 100); do
    if ids=$(xdotool search --onlyvisible --pid "$program" 2>/dev/null) && [ "$(echo "$ids" | wc -l)" -ge "$1" ]; then
      echo "$ids"
      return 0
    fi
    sleep 0.1
  done
  echo "no window" >&2
  return 1
}

# 1. No database: the message, then exit code 0 once it is closed.
"$folder/draw" &
program=$!
wait_for_window 2 >/dev/null
for _ in $(seq 20); do
  sleep 0.5
  kill -0 "$program" 2>/dev/null || break
  # The box is the program's smaller window; Return presses its OK button.
  for id in $(xdotool search --onlyvisible --pid "$program" 2>/dev/null); do
    width=$(xdotool getwindowgeometry --shell "$id" 2>/dev/null | sed -n 's/^WIDTH=//p')
    [ -n "$width" ] && [ "$width" -lt 1366 ] && xdotool key --window "$id" Return 2>/dev/null || true
  done
done
status=0
wait "$program" || status=$?
program=
[ "$status" -eq 0 ] || { echo "exit code $status after the database message" >&2; exit 1; }

# 2. Two draws of five.
cp "$blank" "$folder/zj.mdb"
chmod u+w "$folder/zj.mdb"
"$folder/draw" &
program=$!
wait_for_window 1 >/dev/null
sleep 0.5
# Choose "5" in the count combo box (window at 50,50; the box at 43,622, 45 x 24).
xdotool mousemove 115 684 click 1
sleep 0.3
xdotool key Down Down Down Down Return
sleep 0.3
xdotool mousemove 700 400    # over the window, so that the keys go to it
xdotool key F1
sleep 0.5
xdotool key F2               # the stop waits 4 x 1000 ms between its five winners
sleep 1.2
xdotool key F1               # pressed mid-stop
sleep 4.5
xdotool key F2
sleep 5
kill "$program"
wait "$program" 2>/dev/null || true
program=

rows=$(mdb-export "$folder/zj.mdb" 中奖信息 | tail -n +2 | tr -d '"' | sort -n | tr '\n' ' ')
[ "$rows" = "1 2 3 4 5 6 7 8 9 10 " ] || { echo "rows: $rows" >&2; exit 1; }
log=$(iconv -f GBK -t UTF-8 "$folder/ini.ini" | tr -d '\r' | sed -n 's/^中奖号码=//p')
entries=$(echo "$log" | grep -o '\[[0-9]*\]' | tr -d '[]' | sort -n | tr '\n' ' ')
[ "$entries" = "1 2 3 4 5 6 7 8 9 10 " ] || { echo "log: $log" >&2; exit 1; }
echo "ok"
