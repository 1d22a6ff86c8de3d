# U is a two by two part: each pad leaves away from its centre, by its top
# or bottom first (U-2 and U-4 go up).  U-1's "exit_direction" property
# lets it leave only by its top, towards the other row, and U-3's only by
# its right: left alone both would go down.
fanout
check
write wire exits.w
quit
