#!/bin/sh
# prefix_symbols.sh <compiler> <archive> <prefix> <output object>
# One relocatable object of the whole archive, each symbol it defines
# renamed with the prefix: unpatched DUMB beside the patched one in one
# program.
set -eu
compiler=$1
archive=$2
prefix=$3
output=$4
"$compiler" -r -nostdlib -o "$output.whole.o" -Wl,--whole-archive "$archive" -Wl,--no-whole-archive
nm -g --defined-only "$output.whole.o" | awk -v prefix="$prefix" 'NF == 3 { print $3, prefix $3 }' >"$output.symbols"
objcopy --redefine-syms="$output.symbols" "$output.whole.o" "$output"
rm -f "$output.whole.o" "$output.symbols"
