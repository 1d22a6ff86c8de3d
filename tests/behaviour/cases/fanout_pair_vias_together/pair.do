# Two pairs leave a 6 x 6 ball array at 0.8 mm.  P and N sit on either
# side of the array's centre line, so that each ball on its own takes the
# dog-bone away from the centre: their vias 1.6 mm apart (as with
# "fan_pair" 0, below).  Escaped as a pair, N's via goes beside P's, 0.8 mm
# away.  N2's ball has no room for a via (a via keep-out): P2's escape at
# the array is taken back too, so that the pair leaves its balls together;
# without pairing P2 keeps it.
fanout 1 (pin_type signal)
check
write wire paired.w
delete all wires (no_confirm)
set fan_pair 0
fanout 1 (pin_type signal)
write wire unpaired.w
quit
