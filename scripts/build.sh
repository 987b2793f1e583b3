#!/usr/bin/env bash
# Configures and builds the project into build/ (or $TRALMO_BUILD_DIR), the
# x86 tree there and the x64 tree in build/x64/: every target, or the ones
# named. One line when there is work, none when there is not; the build's
# output goes to build/logs/build.log and build-x64.log.
. "$(dirname "$0")/common.sh"
tralmo_build "$@"
