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
  nettle-dev libacl1-dev liblzma-dev libzstd-dev liblz4-dev zlib1g-dev
  acl
  debootstrap x11-apps xdotool imagemagick fonts-dejavu-core fontconfig-config
  dpkg-dev lintian desktop-file-utils shared-mime-info
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

# The engine links its libraries statically (it must start on a minimal system). Debian's libbz2.a is
# not position-independent, so the archive library builds bzip2 from Debian's source package, kept
# here; CMake reads it from SCRIVET_BZIP2_SOURCE_DIR.
sources=/usr/local/src/scrivet-deps
bzip2_source=$sources/bzip2

if [ ${#missing[@]} -eq 0 ] && [ -f "$bzip2_source/bzlib.c" ]; then
  echo "setup-deps: all packages present"
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup-deps: missing packages (${missing[*]}); run this script as root" >&2
  exit 1
fi

export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup-deps: installing ${missing[*]}"
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ ! -f "$bzip2_source/bzlib.c" ]; then
  # Debian's signed source index, read through a list of its own so the system's apt sources stay
  # as they are.
  echo "setup-deps: fetching the bzip2 source package"
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  mkdir -p "$work/lists/partial"
  mirror=$(grep -rhoE 'https?://[^ ]*/debian/?( |$)' /etc/apt/sources.list /etc/apt/sources.list.d/ 2>/dev/null |
    head -1 | tr -d ' ' || true)
  echo "deb-src ${mirror:-http://deb.debian.org/debian} bookworm main" > "$work/sources.list"
  apt_options=(-q -o Dir::Etc::SourceList="$work/sources.list" -o Dir::Etc::SourceParts=/nonexistent
    -o Dir::State::Lists="$work/lists" -o APT::Sandbox::User=root)
  apt-get "${apt_options[@]}" update >/dev/null
  (cd "$work" && apt-get "${apt_options[@]}" source --download-only bzip2 >/dev/null)
  mkdir -p "$sources"
  rm -rf "$bzip2_source"
  dpkg-source -x "$work"/bzip2_*.dsc "$bzip2_source" >/dev/null 2>&1
fi
