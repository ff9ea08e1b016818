#!/usr/bin/env bash
# The page API's type declarations (tools/page-types/velomarch-shell.d.ts): a sample page that calls
# every module compiles against them with the TypeScript compiler, a page of wrong calls does not
# (each line is marked as an expected error), and the command keys they declare are exactly the ones
# the native side registers.
source "$(dirname "$0")/../../scripts/lib.sh"
"$ROOT/scripts/setup_page_tools.sh"
build_linux --target velomarch-devhost
types="$ROOT/tools/page-types"
"$types/node_modules/.bin/tsc" -p "$types/tsconfig.json"
echo "page types: the sample pages type-check against velomarch-shell.d.ts"
keys=$(mktemp)
trap 'rm -f "$keys"' EXIT
"$ROOT/build/linux/src/host/velomarch-devhost" --list-commands >"$keys"
node "$types/check_commands.js" "$keys"
