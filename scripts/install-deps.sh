#!/usr/bin/env bash
# Installs every Debian package Pleitora needs to build, run and test. Safe to run again.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
PKGS=(
  build-essential cmake pkg-config git
  firebird3.0-server-core firebird3.0-utils firebird-dev libfbclient2 firebird3.0-server
  qt6-base-dev libqt6opengl6-dev qt6-charts-dev qt6-svg-dev qt6-translations-l10n
  libxlsxwriter-dev libzip-dev libpugixml-dev libcurl4-openssl-dev libsane-dev sane-utils
  zlib1g-dev libjpeg62-turbo-dev libsodium-dev libical-dev libgtest-dev libgmock-dev
  fonts-dejavu-core poppler-utils python3-aiosmtpd openssl xdg-utils xvfb xauth x11-apps x11-utils imagemagick openbox
  python3-openpyxl python3-icalendar tzdata
)
missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  # The server package asks for a SYSDBA password; give it a known one so the test server can be reached.
  if ! dpkg-query -W -f='${Status}' firebird3.0-server 2>/dev/null | grep -q 'install ok installed'; then
    echo "firebird3.0-server shared/firebird/sysdba_password/first_install password masterkey" | debconf-set-selections || true
  fi
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
