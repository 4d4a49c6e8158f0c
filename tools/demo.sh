#!/usr/bin/env bash
# Set-up, build, and the program's main job.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup.sh build
build/Tarvik "/?"
