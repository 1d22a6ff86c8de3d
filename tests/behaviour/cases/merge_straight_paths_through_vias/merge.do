# SIG1 runs straight along TOP through two vias: written with merge_straight_paths
# it is one path from R1 to U1 in both the wires and the routes file, the
# vias stay.  SIG2 changes width at its first via and layer at its second,
# and one of the two GND wires through its via is protected: none of those
# merges.
write wire merged.w (merge_straight_paths)
write routes merged.rte (merge_straight_paths)
write wire plain.w
quit
