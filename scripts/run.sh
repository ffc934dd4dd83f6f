#!/usr/bin/env bash
# Installs what is missing, builds and starts Umlautix.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh
exec build/app/umlautix
