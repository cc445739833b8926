#!/usr/bin/env bash
# Installs what is missing, builds, and runs fenwa on the bundled sample document.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
mkdir -p build
bash scripts/build.sh build/release -DCMAKE_BUILD_TYPE=Release -DFENWA_BENCH=OFF
./build/release/tools/fenwa/fenwa info samples/harbour.svg
