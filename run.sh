#!/usr/bin/env bash
# Installs what is missing, builds, makes the delivered data file when none exists, and starts kardu.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup-deps.sh
scripts/build.sh
[ -f build/app/kardu.dat ] || build/tools/kardu-makedata build/app/kardu.dat
exec build/app/kardu "$@"
