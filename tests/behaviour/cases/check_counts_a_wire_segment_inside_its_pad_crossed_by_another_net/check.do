# B's wire comes into U1's pad and ends with a short slanted step that lies
# wholly inside the pad; A's wire runs across the pad, over that step.  The
# user's editor holds the step as a track of its own: A is too near both
# the pad and the step, two conflicts (the oracle finds the same two); B's
# long run stops 200 short of A and is clear.
check
report conflicts conflicts.txt
quit
