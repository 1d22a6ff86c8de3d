# The design of fanout_retries_failed_pins_in_early_passes, with
# "fanout_penalties" 1.  The first pass rings every pad still unfanned with
# penalty boxes and ends as without them: eight pads fanned (B2 and B4 by
# their second try, bending between the rows), four not.  The second pass
# rings those four: each escape passing their boxes is judged again and
# made anew, the eight pads are attempted with the four, and the straight
# escapes of the later passes make six of them again; B2 and B4, which only
# an early pass's second try could bend out, are left to the router.  No
# conflict, and the boxes leave with the passes.
set fanout_penalties 1
fanout 3
check
write wire penalized.w
quit
