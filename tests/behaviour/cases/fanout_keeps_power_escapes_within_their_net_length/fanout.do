# GND may run no longer than 20 mil.  The nearest via site of its pad U1-4
# lies 25 mil beyond the pad's edge, out of the net's reach, so U1-4 keeps
# no escape, where without the limit it drops a via onto the plane.  The
# signal pads are escaped as ever.
fanout
write wire escapes.w
quit
