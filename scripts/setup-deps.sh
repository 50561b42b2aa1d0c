#!/usr/bin/env bash
# Installs the Debian packages the project needs to build, test and run. Idempotent: packages that are
# already present are skipped, and apt is not touched at all when nothing is missing. Run as root.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev
  libarchive-dev libcurl4-openssl-dev libsqlite3-dev libicu-dev libssl-dev
  xvfb xauth libx11-dev libxtst6 zip unzip coreutils time ccache
  libxcb1-dev
  dpkg-dev lintian desktop-file-utils shared-mime-info
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup-deps: all packages present"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup-deps: missing packages (${missing[*]}); run this script as root" >&2
  exit 1
fi

echo "setup-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
