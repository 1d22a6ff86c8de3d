# The junction of TEE lies 40 mil from A3 on a branch of one segment:
# untj slides it onto A3's pad, the branch goes, and untj says how many
# junctions it slid.  Run again, it finds no junction left and says that
# the wiring is unchanged (again.w is slid.w).
untj
write wires slid.w
untj
write wires again.w
quit
