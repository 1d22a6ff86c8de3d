# U is a two by two part: each pad leaves by the side that faces its
# connection's far end on T, to the right (U-2 and U-4 go right).  U-1's
# "exit_direction" property lets it leave only by its top, towards the
# other row, and U-3's only by its bottom: left alone both would go right.
fanout
check
write wire exits.w
quit
