# A pair whose second member asks a minimum of 2600 mil between pins 2400
# mil apart; the first has no length rule, and the pass meets it first.
# The pair is routed as one fat wire, searched under the window both
# members keep (the minimum its partner asks), so pass 1 lays the pair
# long enough and clean.  (Before, the fat wire took only the window of
# the member the pass met, none: the pair went straight, the later passes
# ripped it up again and left the second member unrouted.)
route 3
report length len.rpt
write wire pair.w
quit
