#!/usr/bin/env bash
# Installs those of the given Debian packages that this machine lacks, and
# does nothing when it has them all, so a prepared machine needs no network.
#
#   .ci/install-missing.sh PACKAGE...
set -euo pipefail

missing=()
for package in "$@"; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if ((${#missing[@]})); then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi
