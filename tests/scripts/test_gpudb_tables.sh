#!/usr/bin/env bash
# The modern GPU tables: the checker accepts the shipped files and refuses bad
# rows with their file and line; names and chips agree with Debian's pci.ids
# (tests/scripts/gpudb_tables_check.py).
#   test_gpudb_tables.sh <build dir>
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/../.." && pwd)
exec python3 "$ROOT/tests/scripts/gpudb_tables_check.py" "$ROOT" /usr/share/misc/pci.ids
