# The two wires of N join A and B, and C and D; the net hangs together
# only where they run along one line between y 200 and 400 (each one's
# corner lies on the other).  Mitring both corners there would part them:
# the second cut is taken back, and the session read back has N whole.
miter
write session mitred.ses
quit
