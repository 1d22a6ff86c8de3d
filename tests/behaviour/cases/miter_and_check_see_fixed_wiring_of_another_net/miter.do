# M and Q are fixed.  P crosses Q's two wires where they meet at a fixed
# via: the check counts the wires and the via.  N runs round M in a jog
# whose mitre at A grows only until it keeps its clearance from M: miter
# adds no conflict.
check
miter
check
write wire mitred.w
quit
