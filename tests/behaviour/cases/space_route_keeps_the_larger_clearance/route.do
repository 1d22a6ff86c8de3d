# A keepout and a tall pad leave a gap of 24 mil between them on the
# straight way.  The pad's net keeps only 4 mil on this layer, the routed
# net 8 mil: a 10 mil wire needs 26 mil at the larger of the two, which the
# check measures, so the wire must go round the pad and the check finds it
# clean.
spaceroute 2
check
report status status.txt
write wire routed.w
quit
