# The two pairs of the ball-array case as named bundles: a bundle's nets
# leave the array together as a pair's do.  N's via goes beside P's, 0.8 mm
# away, and not 1.6 mm away on the far diagonal; N2's ball has no room for
# a via, so P2's escape at the array is taken back.
fanout 1 (pin_type signal)
check
write wire bundled.w
quit
