# The wire from A to B doubles back at a sharp V whose tip runs over the
# wire from C to D: the net hangs together only there.  Cutting the V off
# would part the two, so criticize leaves it, and the session read back
# has N whole.
critic
write session criticized.ses
quit
