#!/bin/sh
# Installs the Debian packages listed in tools/packages.txt that are missing,
# then configures and builds. Quick when everything is already there.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
packages=$(grep -v '^#' "$here/tools/packages.txt" | grep -v '^[[:space:]]*$')
missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done
if [ -n "$missing" ]; then
    echo "Installing:$missing"
    sudo_cmd=""
    if [ "$(id -u)" != 0 ]; then sudo_cmd=sudo; fi
    export DEBIAN_FRONTEND=noninteractive
    $sudo_cmd apt-get update -qq
    $sudo_cmd apt-get install -y -qq --no-install-recommends $missing
fi
