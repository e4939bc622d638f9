#!/usr/bin/env bash
# Test fixture: the Debian Firebird server on 127.0.0.1:3050.
#   servidor_firebird.sh arrancar <ficha>   reuse a server already listening, or start one
#   servidor_firebird.sh parar <ficha>      stop the server this fixture started, once no other
#                                           test run is using it
# Several test runs (other build folders) may share one server: each run leaves a token in
# $ESTADO/usuarios and the last one out stops the server, if one of these runs started it.
# A server that was already running when the first run came is never stopped.
set -euo pipefail

ESTADO=/tmp/pleitora-servidor-firebird
PUERTO=3050
RUN=/run/firebird3.0
orden="${1:-}"
ficha="${2:-}"
[ -n "$orden" ] && [ -n "$ficha" ] || { echo "uso: $0 arrancar|parar <ficha>" >&2; exit 2; }

mkdir -p "$ESTADO/usuarios"
exec 9>"$ESTADO/cerrojo"
flock -w 120 9

escuchando() { (exec 3<>"/dev/tcp/127.0.0.1/$PUERTO") 2>/dev/null; }

esperar() { # esperar arriba|abajo segundos
  local i
  for ((i = 0; i < $2 * 10; i++)); do
    if [ "$1" = arriba ] && escuchando; then return 0; fi
    if [ "$1" = abajo ] && ! escuchando; then return 0; fi
    sleep 0.1
  done
  return 1
}

# Tokens of runs whose ctest process is gone do not keep the server alive.
limpiar_usuarios() {
  local f pid
  for f in "$ESTADO"/usuarios/*; do
    [ -e "$f" ] || continue
    pid="${f##*/}"; pid="${pid%%-*}"
    kill -0 "$pid" 2>/dev/null || rm -f "$f"
  done
}

case "$orden" in
arrancar)
  limpiar_usuarios
  token="$PPID-$(date +%s%N)"
  mkdir -p "$(dirname "$ficha")"
  echo "$token" > "$ficha"
  touch "$ESTADO/usuarios/$token"
  if escuchando; then
    echo "Servidor Firebird ya en marcha en 127.0.0.1:$PUERTO: se usa ese."
    exit 0
  fi
  if [ "$(id -u)" != 0 ] || ! id firebird >/dev/null 2>&1 || [ ! -x /usr/sbin/fbguard ]; then
    echo "Hace falta root y el paquete firebird3.0-server para arrancar el servidor de pruebas." >&2
    rm -f "$ESTADO/usuarios/$token"
    exit 1
  fi
  mkdir -p "$RUN/bloqueos-pleitora"
  chown firebird:firebird "$RUN" "$RUN/bloqueos-pleitora"
  chmod 0770 "$RUN" "$RUN/bloqueos-pleitora"
  rm -f "$RUN/pleitora-pruebas.pid"
  # Its own lock folder: /tmp/firebird may hold files of root's embedded engines.
  runuser -u firebird -- env FIREBIRD_LOCK="$RUN/bloqueos-pleitora" \
    /usr/sbin/fbguard -daemon -forever -pidfile "$RUN/pleitora-pruebas.pid"
  if ! esperar arriba 20; then
    echo "El servidor Firebird no escucha en 127.0.0.1:$PUERTO." >&2
    exit 1
  fi
  servidor="$(cat "$RUN/pleitora-pruebas.pid")"
  guarda="$(awk '{print $4}' "/proc/$servidor/stat")"
  if [ "$(cat "/proc/$guarda/comm" 2>/dev/null)" != fbguard ]; then
    echo "No se encuentra el proceso fbguard del servidor $servidor." >&2
    exit 1
  fi
  echo "$guarda" > "$ESTADO/fbguard.pid"
  echo "Servidor Firebird arrancado (fbguard $guarda, servidor $servidor)."
  ;;
parar)
  if [ -f "$ficha" ]; then
    rm -f "$ESTADO/usuarios/$(cat "$ficha")" "$ficha"
  fi
  limpiar_usuarios
  if [ -n "$(ls -A "$ESTADO/usuarios")" ]; then
    echo "Otra ejecución de las pruebas usa el servidor: sigue en marcha."
    exit 0
  fi
  if [ ! -f "$ESTADO/fbguard.pid" ]; then
    echo "El servidor no lo arrancaron estas pruebas: sigue en marcha."
    exit 0
  fi
  guarda="$(cat "$ESTADO/fbguard.pid")"
  rm -f "$ESTADO/fbguard.pid"
  if [ "$(cat "/proc/$guarda/comm" 2>/dev/null)" = fbguard ]; then
    kill -TERM "$guarda"
  fi
  if ! esperar abajo 20; then
    echo "El servidor Firebird sigue escuchando tras pararlo." >&2
    exit 1
  fi
  echo "Servidor Firebird parado."
  ;;
*)
  echo "orden desconocida: $orden" >&2
  exit 2
  ;;
esac
