#!/usr/bin/env bash
# Renders resources/sky/{earth,moon,sun}.jpg from the public-domain maps in
# two Debian packages (see resources/sky/LICENSE.txt). Needs qt6-base-dev and
# network access to the Debian archive; run it from anywhere.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
apt-get download xplanet-images=1.3.1-3 marble-qt-data=4:22.12.3-1 >/dev/null
for deb in *.deb; do dpkg-deb -x "$deb" root; done
g++ -std=c++20 -O2 -fPIC "$here/tools/sky/sky-disc.cpp" -o sky-disc $(pkg-config --cflags --libs Qt6Gui)
maps=root/usr/share
out=$here/resources/sky
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen
# The looks show the earth's northern rim: centre it south of Africa so
# Europe and the Mediterranean sit at the top.
./sky-disc $maps/xplanet/images/earth.jpg "$out/earth.jpg" 1024 -25 15 0,0,0 85
./sky-disc $maps/marble/data/maps/moon/clementine/clementine.jpg "$out/moon.jpg" 384 0 0 0,0,0 88 --fill-gaps
./sky-disc $maps/xplanet/images/sun.jpg "$out/sun.jpg" 256 0 0 0.45,0.7,0.95 90
ls -l "$out"
