#!/usr/bin/env bash
# The slowest tests in a pass's output, read from the lines its test runners print
# anyway, so that no pass has to report them itself:
#   ctest          "  3/33 Test  #3: name ......   Passed   12.34 sec"
#   node --test    TAP ("ok 3 - name" and its "duration_ms: 1234.5"), or the
#                  terminal's tree of marks, "✔ name (1234.5ms)"; only tests, not the files or
#                  describe blocks around them, each named with the block it is in
#   steps          "who: what took 2 min 5 s", where the output has no test at all
#                  (the newcomer pass's steps, say)
# Prints up to N (default 3) of them, slowest first, one a line: seconds, a tab, name.
#   bash scripts/slowest-tests.sh LOG [N]
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 LOG [N]" >&2; exit 2; }
awk '
  function indent(line) { match(line, /^ */); return RLENGTH }
  function record(kind, seconds, name) { count[kind]++; time[kind, count[kind]] = seconds; label[kind, count[kind]] = name }
  # ctest
  / Test +#[0-9]+: / && / sec$/ {
    line = $0
    sub(/^.* Test +#[0-9]+: /, "", line)
    name = line; sub(/ .*/, "", name)
    seconds = line; sub(/ sec$/, "", seconds); sub(/^.* /, "", seconds)
    record("test", seconds + 0, name)
    next
  }
  # TAP: "# Subtest: NAME" opens a test at its indent; "ok N - NAME" closes it, and
  # its "duration_ms" follows. A test whose last line before it is deeper has
  # subtests: it is a file or a describe block, not a test.
  /^ *# Subtest: / {
    depth = indent($0); name = $0; sub(/^ *# Subtest: /, "", name)
    open[depth] = name
    next
  }
  /^ *(not )?ok [0-9]+ - / {
    depth = indent($0); name = $0; sub(/^ *(not )?ok [0-9]+ - /, "", name); sub(/ # .*$/, "", name)
    pending = (last_depth == "" || last_depth <= depth) ? name : ""
    pending_depth = depth
    last_depth = depth
    next
  }
  /^ *duration_ms: / && pending != "" {
    seconds = $0; sub(/^ *duration_ms: */, "", seconds)
    full = pending
    # The enclosing describe block (not the file: node names files by their paths).
    for (d = pending_depth - 4; d >= 0; d -= 4) if (open[d] != "" && open[d] !~ /\.js$/) { full = open[d] " > " full; break }
    record("test", seconds / 1000, full)
    pending = ""
    next
  }
  # The tree of marks on a terminal: "▶ NAME" opens a describe block, "✔ NAME
  # (Nms)" ends a test or a block (a block, when the line before it is deeper)
  /^ *▶ / && !/\([0-9.]+ms\)$/ {
    depth = indent($0); name = $0; sub(/^ *▶ /, "", name)
    open[depth] = name
    next
  }
  /^ *(✔|✖|▶) .* \([0-9.]+ms\)$/ {
    depth = indent($0); name = $0; sub(/^ *(✔|✖|▶) /, "", name)
    seconds = name; sub(/^.*\(/, "", seconds); sub(/ms\)$/, "", seconds)
    sub(/ \([0-9.]+ms\)$/, "", name)
    if (last_depth == "" || last_depth <= depth) {
      for (d = depth - 2; d >= 0; d -= 2) if (open[d] != "") { name = open[d] " > " name; break }
      record("test", seconds / 1000, name)
    }
    last_depth = depth
    next
  }
  # steps
  / took [0-9]+ min [0-9]+ s/ {
    line = $0
    sub(/^[^ ]+: /, "", line)
    name = line; sub(/ took [0-9]+ min [0-9]+ s.*$/, "", name)
    m = line; sub(/^.* took /, "", m)
    split(m, part, " ")
    record("step", part[1] * 60 + part[3], name)
  }
  END {
    kind = count["test"] > 0 ? "test" : "step"
    for (i = 1; i <= count[kind]; i++) printf "%.1f\t%s\n", time[kind, i], label[kind, i]
  }
' "$1" | sort -t"$(printf '\t')" -k1,1 -rn | head -n "${2:-3}"
