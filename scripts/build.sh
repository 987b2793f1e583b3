#!/usr/bin/env bash
# Configures and builds the project into build/ (or $TRALMO_BUILD_DIR): every
# target, or the ones named. One line when there is work, none when there is
# not; the build's output goes to build/logs/build.log.
set -euo pipefail
. "$(dirname "$0")/common.sh"
tralmo_build "$@"
