# Two pads of a row at fine pitch, one pad between them. The free space
# beside the row is cut into cells a few wires wide, so the search reaches
# the space beside the row past the probes in the row itself, and each net
# runs out of the row from one pad, past the middle pad and back into the
# other.
spaceroute 2
check
report status status.txt
write wire routed.w
quit
