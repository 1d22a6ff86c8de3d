# N1's wire runs through a wall that spans the board on both layers: no
# search finds another way, and each failed re-route puts the wire back
# with its clearance violation.  With the crossing limit at 1, below the
# weight of that violation, the failed re-route leaves N1 open instead.
check
route 1
write wires kept.w
undo
limit crossings 1
route 1
write wires open.w
report unconnections open.rpt
quit
