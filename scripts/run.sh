#!/usr/bin/env bash
# Installs what is missing, builds, and runs the launcher with the given arguments.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/build.sh" nivra-launcher nivra-tool >/dev/null
exec "$root/build/Source/Launcher/nivra" "$@"
