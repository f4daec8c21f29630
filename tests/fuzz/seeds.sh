#!/usr/bin/env bash
# Makes seed inputs for every fuzz target from the end-to-end fixtures:
#   seeds.sh OUT_DIR
# writes OUT_DIR/reader, OUT_DIR/loc, OUT_DIR/sigorder and OUT_DIR/run.
# Only files small enough to fuzz well are taken.
set -euo pipefail
out=${1:?usage: seeds.sh OUT_DIR}
cases=$(cd "$(dirname "$0")/../e2e/cases" && pwd)
max=8192
mkdir -p "$out"/{reader,loc,sigorder,run}

size_of() { wc -c <"$1" | tr -d ' '; }

# reader: every netlist of the fixtures as it is.
find "$cases" -path '*/input/*' -type f \( -iname '*.qel' -o -iname '*.map' \) | sort |
  while read -r f; do
    [ "$(size_of "$f")" -le $max ] || continue
    rel=${f#"$cases"/}
    cp "$f" "$out/reader/${rel//\//_}"
  done

# loc: every LOC value of the fixtures, for each parser, with its operator.
n=0
find "$cases" -path '*/input/*' -type f -print0 |
  xargs -0 grep -ohaE 'LOC(=|<>)[^,]*' 2>/dev/null | tr -d '\r' | sort -u |
  while IFS= read -r item; do
    prohibit=0
    case $item in LOC\<\>*) prohibit=8 ;; esac
    value=${item#LOC=}
    value=${value#LOC<>}
    for parser in 0 1 2 3 4 5; do
      # family 4005, kind 7 for the block parser, library row 20 (CLB) otherwise
      first=$((parser | prohibit | 0x20 | 0x40))
      printf "\\x$(printf %02x $first)\\x14%s" "$value" >"$out/loc/loc$n-$parser"
    done
    n=$((n + 1))
  done

# sigorder: the signal names of each fixture netlist, in file order.
find "$cases" -path '*/input/*' -type f \( -iname '*.qel' -o -iname '*.map' \) | sort |
  while read -r f; do
    rel=${f#"$cases"/}
    names=$(tr -d '\r' <"$f" | awk -F, '
      { k = toupper($1); gsub(/[ \t]/, "", k) }
      k == "SIG" || k == "EXT" { v = $2 }
      k == "PIN" { v = $4 }
      (k == "SIG" || k == "EXT" || k == "PIN") { gsub(/^[ \t]+|[ \t]+$/, "", v); if (v != "") print v }')
    [ -n "$names" ] || continue
    for settle in 0 3; do
      { printf "\\x$(printf %02x $settle)"; printf '%s\n' "$names"; } >"$out/sigorder/${rel//\//_}-$settle"
    done
  done

# run: each fixture design as one input: the option letters of its command,
# its top-level netlist, then its other files, each after a "%%name" line.
for c in "$cases"/*/; do
  name=$(basename "$c")
  [ -d "$c/input" ] || continue
  top=""
  for t in top.qel design.qel; do [ -f "$c/input/$t" ] && top=$t && break; done
  [ -n "$top" ] || continue
  cmd=$(cat "$c/cmd")
  opts=0
  for w in $cmd; do
    case $w in
      -*) case $w in *a*) opts=$((opts | 1)) ;; esac
          case $w in *h*) opts=$((opts | 2)) ;; esac
          case $w in *q*) opts=$((opts | 4)) ;; esac
          case $w in *x*) opts=$((opts | 8)) ;; esac
          case $w in -f*) opts=$((opts | 16)) ;; esac ;;
    esac
  done
  dst="$out/run/$name"
  {
    printf "\\x$(printf %02x $opts)\\x00\\x00"
    cat "$c/input/$top"
    (cd "$c/input" && find . -type f ! -name "$top" | sort) | while read -r f; do
      printf '\n%%%%%s\n' "${f#./}"
      cat "$c/input/$f"
    done
  } >"$dst"
  [ "$(size_of "$dst")" -le $max ] || rm -f "$dst"
done
