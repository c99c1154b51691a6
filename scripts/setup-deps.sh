#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need; quick when all are present.
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config qt6-base-dev libsqlcipher-dev libsodium-dev libgtest-dev libgmock-dev
      libbenchmark-dev libmuparser-dev libxlsxwriter-dev fonts-noto-cjk fonts-arphic-gbsn00lp fonts-arphic-uming
      poppler-utils python3-openpyxl qt6-tools-dev qt6-documentation-tools libqt6sql6-sqlite
      qt6-translations-l10n libqt6svg6 libx11-dev binutils)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
