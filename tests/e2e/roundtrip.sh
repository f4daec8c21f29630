#!/usr/bin/env bash
# Reads a merged netlist back in: the second merge must give no diagnostic and the same
# symbol groups and signal records. Their order may change (symbols are kept newest
# first, lists such as BITCFG lines and DS-/DE- pin parameters are kept newest first,
# signal order depends on the order names are met, and power names of several
# lists meet in one), so all are compared as sets; power names one by one.
# Further arguments are options for the second merge.
set -u
merged=${1:?merged netlist}
shift
again=roundtrip-again.qel
"$TORVASK" "$@" "$merged" "$again" >roundtrip.stdout 2>&1 || { echo "second merge failed"; cat roundtrip.stdout; exit 1; }
if grep -E 'ERROR|WARNING|Warning' roundtrip.stdout; then echo "second merge gave diagnostics"; exit 1; fi
records() {
  awk '
    function dssorted(line,   n, f, i, j, t, k, ds, out) {
      n = split(line, f, ", ")
      k = 0
      out = ""
      for (i = 1; i <= n; i++) {
        if (f[i] ~ /^D[SE]-/) { ds[++k] = f[i]; continue }
        out = out (out == "" ? "" : ", ") f[i]
      }
      for (i = 2; i <= k; i++) for (j = i; j > 1 && ds[j - 1] > ds[j]; j--) { t = ds[j]; ds[j] = ds[j - 1]; ds[j - 1] = t }
      for (i = 1; i <= k; i++) out = out ", " ds[i]
      return out
    }
    function flush(   n, i, j, t, line) {
      n = split(body, part, "\n")
      for (i = 2; i <= n; i++) for (j = i; j > 2 && part[j - 1] > part[j]; j--) { t = part[j]; part[j] = part[j - 1]; part[j - 1] = t }
      line = "GROUP " group
      for (i = 2; i <= n; i++) line = line " | " part[i]
      print line
    }
    /^SYM,/ && depth == 0 { group = $0; body = ""; depth = 1; next }
    depth > 0 && /^MODEL$/ { inmodel = 1 }
    depth > 0 && /^ENDMOD$/ { inmodel = 0 }
    depth > 0 && /^END$/ && !inmodel { flush(); depth = 0; next }
    depth > 0 && /^PIN,/ { body = body "\n" dssorted($0); next }
    depth > 0 { body = body "\n" $0; next }
    /^PWR,/ { n = split($0, f, ", "); for (i = 3; i <= n; i++) print "PWR " f[2] " " f[i]; next }
    /^(SIG|EXT|USER),/ { print }
  ' "$1" | sort
}
diff <(records "$merged") <(records "$again") || { echo "records differ after reading back"; exit 1; }
