# The merged path read back is cut at its vias again: R1 and U1 are joined
# as by the three wires, and writing it merged once more gives the same file.
read wire merged.w
report status status.rpt
sh grep Completion status.rpt
write wire again.w (merge_straight_paths)
# So does the routes file, read into the board without its wiring.
unprotect net GND
delete all wires (no_confirm)
read routes merged.rte
write routes again.rte (merge_straight_paths)
quit
