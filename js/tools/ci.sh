#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The JavaScript package's CI step, run by .ci/run from the repository:
# development tools from package-lock.json, the build with emscripten, the
# tests in Node.js, the same checks in headless Chromium, and the benchmark
# once, briefly (no timing is judged).
set -euo pipefail
cd "$(dirname "$0")/.."

echo "node $(node --version), npm $(npm --version), $(em++ --version | sed -n 1p)"
npm ci --no-audit --no-fund
npm run build
node --test
npm run test:browser
echo 'benchmark, run briefly to show that it runs: two passes say nothing of speed'
node bench/bench.mjs --passes 2
