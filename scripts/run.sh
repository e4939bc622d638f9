#!/usr/bin/env bash
# Builds Pleitora and starts it on the embedded database of the user's program folder
# (created on first start). Installs what is missing first. Safe to run again.
# Without a screen (no DISPLAY or WAYLAND_DISPLAY) the program opens on a virtual X display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD="${PLEITORA_BUILD:-build}"
JOBS="${PLEITORA_JOBS:-$(nproc)}"
cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$BUILD" -j"$JOBS" --target pleitora
PROGRAMA="$BUILD/app/pleitora"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$PROGRAMA" "$@"
fi

tmp="$(mktemp -d)"
# Its own session: Ctrl+C reaches the program, which closes first; the display goes after it.
setsid Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp > "$tmp/pantalla" 2>"$tmp/xvfb.log" &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null || true; rm -rf "$tmp"' EXIT
for _ in $(seq 100); do
  [ -s "$tmp/pantalla" ] && break
  sleep 0.1
done
[ -s "$tmp/pantalla" ] || { echo "No se ha podido abrir una pantalla virtual (Xvfb)." >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(tr -dc '0-9' < "$tmp/pantalla")"
echo "No hay pantalla: Pleitora se abre en la pantalla virtual $DISPLAY."
echo "Para verla: import -display $DISPLAY -window root captura.png    (Ctrl+C termina el programa)"
"$PROGRAMA" "$@"
