#!/usr/bin/env bash
# Runs a test program on a screen of its own as an office has it: a virtual X display of
# 1366x768 with a window manager (openbox), Spanish locale and Madrid time. Both are ended,
# by their process ids, when the program ends.
set -uo pipefail
programa="$1"; shift
for h in Xvfb openbox xprop; do
  command -v "$h" >/dev/null || { echo "$h no está instalado (scripts/install-deps.sh)" >&2; exit 1; }
done
tmp="$(mktemp -d)"
xvfb=""; wm=""
terminar() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$tmp"
}
trap terminar EXIT
Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp 3>"$tmp/pantalla" 2>"$tmp/xvfb.log" &
xvfb=$!
for _ in $(seq 150); do [ -s "$tmp/pantalla" ] && break; sleep 0.1; done
[ -s "$tmp/pantalla" ] || { echo "No se ha podido abrir la pantalla virtual" >&2; cat "$tmp/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(tr -dc '0-9' < "$tmp/pantalla")"
mkdir -p "$tmp/config/openbox"
XDG_CONFIG_HOME="$tmp/config" openbox --sm-disable >"$tmp/openbox.log" 2>&1 &
wm=$!
# The window manager is up once it names itself on the root window.
for _ in $(seq 150); do
  xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
  sleep 0.1
done
xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' \
  || { echo "El gestor de ventanas no ha arrancado" >&2; cat "$tmp/openbox.log" >&2; exit 1; }
mkdir -p "$tmp/sesion" && chmod 700 "$tmp/sesion"
export XDG_RUNTIME_DIR="$tmp/sesion" QT_QPA_PLATFORM=xcb TZ=Europe/Madrid
if locale -a 2>/dev/null | grep -qi '^es_ES\.utf-\?8$'; then export LANG=es_ES.UTF-8 LC_ALL=es_ES.UTF-8; fi
"$programa" "$@"
