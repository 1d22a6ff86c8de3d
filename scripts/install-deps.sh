#!/bin/sh
# Installs, with apt-get, whatever the build needs and this machine lacks.
set -eu
need="cmake ninja-build g++ make ccache libgtest-dev libgmock-dev libbenchmark-dev libboost-dev libtirpc-dev libpolyclipping-dev pkg-config zlib1g-dev gerbv libcairo2-dev libfontconfig-dev fonts-dejavu-core libx11-dev xvfb xdotool lua5.4 universal-ctags python3"
missing=""
for p in $need; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "installing:$missing"
if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
$sudo apt-get update -q
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q $missing
