# A placement file takes R2 out of the design; the session records it as
# deleted, so that reading the session back over the base design takes R2
# out again: the same connections are left open in both runs.
read placement gone.plc
report unconnected deleted.unc
write session deleted.ses
quit
