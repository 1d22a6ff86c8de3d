#!/bin/sh
# The photoplot layer files a user writes, opened in another reader: each
# behaviour case named is run as run_case.sh runs it, and gerbv renders
# every layer file "*_N.gb" the run wrote.  Whatever gerbv says about a file
# (an unknown aperture, a bad statement, an unknown file type) is a fault of
# the file, and so is a run that writes no layer file at all.  The aperture
# table "*_apt.gb" is this program's own table for "read gerber", not a
# photoplot, and is left out.
#
#   gerbv_reads_plots.sh <kestrove> <case folder>...
#
# Exits 77 (skipped) when gerbv is not installed.
set -u
prog=$1
shift
command -v gerbv > /dev/null 2>&1 || { echo "gerbv is not installed: skipped"; exit 77; }
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/kvgerbv.XXXXXX") || exit 2
trap 'rm -rf "$work"' EXIT
fail=0
for case_dir in "$@"; do
  [ -d "$case_dir" ] || { echo "no case folder $case_dir"; exit 2; }
  name=$(basename "$case_dir")
  run="$work/$name"
  mkdir "$run" "$run.tmp" || exit 2
  cp -R "$here"/designs/. "$run"/
  cp -R "$case_dir"/. "$run"/
  rm -rf "$run/files"
  args=$(cat "$run/args")
  (cd "$run" && export XDG_CONFIG_HOME="$run/.config" TMPDIR="$run.tmp" && eval "\"$prog\" $args" < /dev/null > output.raw 2>&1)
  layers=0
  for f in "$run"/*_[0-9]*.gb; do
    [ -f "$f" ] || continue
    layers=$((layers + 1))
    file=$(basename "$f")
    if ! (cd "$run" && gerbv -x png --dpi=200 -o "$file.png" "$file" > "$file.gerbv" 2>&1); then
      echo "--- $name: gerbv failed on $file"
      fail=1
    fi
    if [ -s "$run/$file.gerbv" ]; then
      echo "--- $name: gerbv on $file says:"
      cat "$run/$file.gerbv"
      fail=1
    fi
    if [ ! -s "$run/$file.png" ]; then
      echo "--- $name: gerbv drew no picture of $file"
      fail=1
    fi
  done
  if [ "$layers" = 0 ]; then
    echo "--- $name: no photoplot layer file was written"
    cat "$run/output.raw"
    fail=1
  else
    echo "$name: gerbv read $layers layer files without a word"
  fi
done
exit $fail
