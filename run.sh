#!/usr/bin/env bash
# Installs what is missing, builds, and starts the editor on the sample game.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default

game_dir="$PWD/build/default/sample-game" # written by the build
editor="$PWD/build/default/src/kav"
cd "$game_dir"

# Without arguments a newcomer sees a real mission at once: the sample game's
# small mission in page 1. Arguments go to the editor unchanged.
if [ "$#" -eq 0 ]; then
  set -- /mission missions/sample_small.mis
fi

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$editor" "$@"
fi

echo "No display found: starting the editor under a virtual display for 5 seconds to prove it starts."
set +e
if command -v xvfb-run >/dev/null 2>&1; then
  timeout 5 xvfb-run -a "$editor" "$@"
else
  QT_QPA_PLATFORM=offscreen timeout 5 "$editor" "$@"
fi
rc=$?
set -e
# 124: still running when the time was up, which is what a started editor does.
if [ "$rc" -eq 124 ] || [ "$rc" -eq 0 ]; then
  echo "The editor started."
  exit 0
fi
echo "The editor failed to start (exit code $rc)." >&2
exit "$rc"
