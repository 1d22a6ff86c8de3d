# The nets of the turning runs, partitioned by grid cells five tiles a
# side: three of them cross the top side of the cell in the lower right,
# where spreading gives their edge pins room.  Aligning each pin with the
# pad it leads to slides all three toward that pad's x; each slide stops
# short of the other nets' pins by half of both wire widths and the
# clearance, because the conflict test passes over edge pins (their copper
# is the wires through them).  So the pins stay apart, one on the pad's
# line and two beside it, and the runs up the column are inserted at their
# own positions rather than all three on one point.
cb_groute 2
set gtile_partition_size 5
toporoute insert on
check
report status toporoute.rpt
sh grep "^| Troute\|Completion" toporoute.rpt
write wire turns.w
quit
