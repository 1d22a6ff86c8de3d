#!/bin/sh
# Stands for a router run that makes every connection and writes its files
# but prints no conflict count: the space-route fixture script must not take
# such a run for a clean one.  Called as the program is:
#   router_without_conflict_count.sh -nograph <design> -nodid -do <do file>
do_file=
while [ $# -gt 0 ]; do
  [ "$1" = "-do" ] && { do_file=$2; shift; }
  shift
done
[ -n "$do_file" ] || exit 2
while read -r word what file rest; do
  case "$word $what" in
    "report status") printf 'Unconnections       =        0\n' > "$file" ;;
    "write wire") : > "$file" ;;
  esac
done < "$do_file"
echo "# Routing done."
