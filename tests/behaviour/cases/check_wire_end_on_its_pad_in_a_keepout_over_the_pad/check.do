# A wire keepout covers the right half of U1's pad.  A's wire comes up to
# the pad and turns into it, its last segment lying wholly in the pad and
# reaching 250 into the keepout.  A keepout bars no pad, so the pad cannot
# answer for the copper on it: the user's editor flags that segment in the
# keepout, one conflict, as the oracle counts; the run up to the pad stays
# 200 clear of it.
check
report conflicts conflicts.txt
quit
