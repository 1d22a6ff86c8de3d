# The channel between the two rows is crossed by four nets, two pairs of
# them swapping columns.  The troute pass keeps its sweep in the routing
# history (every wire it took on still to insert) and its completion wires
# every connection without a conflict.
troute
check
report status troute.rpt
sh grep "^| Troute\|Completion" troute.rpt
write wire troute.w
quit
