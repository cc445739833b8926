#!/usr/bin/env bash
# Installs what is missing, builds, and runs fenwa on the bundled sample document.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
mkdir -p build
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DFENWA_BENCH=OFF -DFENWA_TESTS=OFF
fenwa=./build/release/tools/fenwa/fenwa
mkdir -p build/out
"$fenwa" info samples/harbour.svg
"$fenwa" export samples/harbour.svg build/out/harbour.png --dpi 150
"$fenwa" export samples/harbour.svg build/out/harbour.pdf --bleed 9 --marks
"$fenwa" export samples/harbour.svg build/out/harbour-deliverable.svg --decimals 2 --minify
echo "The exports are in $(pwd)/build/out/"
