# U1 sits on the back turned by 45 degrees: its pads' points and the middle
# lines the search runs on fall a resolution step apart.  N0 leaves U1-25
# with a step of 0.1 um from the pad's point onto its track, a segment that
# is no copper of its own and that the editor takes as a wire of its own.
# The wire starts where it reaches the pad instead; both nets stay joined.
route 3
clean 1
write wire routed.w
report unconnections after.rpt
quit
