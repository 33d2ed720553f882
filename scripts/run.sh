#!/usr/bin/env bash
# Installs what is missing, builds everything and starts a table: the
# stand-in game server with automatic players on chairs 0 and 2 of table 5,
# and the stand-in lobby, which starts the game's program in a window on
# chair 1. Closing the window ends the table.
# Without a display it says so and plays a hand headless instead, with all
# three chairs automatic and the program looking on offscreen, writing
# pictures of its window and the transcripts under build/run/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup-deps.sh
bash scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo

run=$root/build/run
rm -rf "$run"
mkdir -p "$run/table" "$run/pictures"
# The program in a folder of its own, beside the table's art, as installed.
ln "$root/build/client/zipai" "$run/table/zipai" 2>/dev/null || cp "$root/build/client/zipai" "$run/table/zipai"
ln -s "$root/build/client/skins" "$run/table/skins"
ln -s "$root/build/client/sound" "$run/table/sound"

headless=0
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  headless=1
  echo "No display (DISPLAY is not set): playing one hand headless, all three chairs automatic;"
  echo "pictures of the table go to $run/pictures, the transcripts to $run/*.txt."
  export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy
  chairs=0,1,2
else
  chairs=0,2
fi
bots=5:$chairs

server_pid=
lobby_pid=
stop() {
  [[ -n "$lobby_pid" ]] && kill "$lobby_pid" 2>/dev/null || true
  [[ -n "$server_pid" ]] && kill "$server_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap stop EXIT

"$root/build/tools/game_server/game_server" --port 0 --bots "$bots" --bot-move-ms 800 --bot-ready-ms 2000 \
  >"$run/server.txt" 2>&1 &
server_pid=$!
port=
for _ in $(seq 100); do
  port=$(head -n 1 "$run/server.txt" 2>/dev/null || true)
  [[ "$port" =~ ^[0-9]+$ ]] && break
  sleep 0.1
done
if ! [[ "$port" =~ ^[0-9]+$ ]]; then
  echo "The game server did not start:" >&2
  cat "$run/server.txt" >&2
  exit 1
fi

if [[ $headless == 0 ]]; then
  echo "Table 5 on 127.0.0.1:$port; you sit on chair 1 against two automatic players."
  "$root/build/tools/lobby/lobby" --client "$run/table/zipai" --port "$port" --table 5 --chair 1 --bots "$chairs" \
    | tee "$run/lobby.txt"
  exit 0
fi

"$root/build/tools/lobby/lobby" --client "$run/table/zipai" --port "$port" --table 5 --chair 1 --looker \
  --bots "$chairs" --grab "$run/pictures" --grab-ms 1500 >"$run/lobby.txt" 2>"$run/pictures.txt" &
lobby_pid=$!
# One whole hand, at most two minutes; then its end as the table shows it
# (the hu, the turned wall card and the settlement box) up to the next deal.
for _ in $(seq 1200); do
  grep -q "hand 1 ends" "$run/server.txt" && break
  sleep 0.1
done
for _ in $(seq 300); do
  grep -q "hand 2 dealt" "$run/server.txt" && break
  sleep 0.1
done
sleep 3  # the next deal on the table, in one more picture or two
grep "hand 1 " "$run/server.txt" || echo "The hand did not end in time." >&2
echo "$(ls "$run/pictures" | wc -l) pictures in $run/pictures; transcripts: $run/server.txt, $run/lobby.txt"
