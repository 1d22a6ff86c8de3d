# N's via stands on its own pad turned 135 degrees: its pieces and the
# pad's meet corner to corner with the pad's copper between them, no
# conflict.  P's via stands on its pad turned 45 degrees, where a sliver
# at the pad's tip lies corner to corner with a piece of the via inside
# the pad's outline: no conflict either.  M's via stands 195 from its
# square pad's corner where 200 is asked, with only a slanting wire
# between them: one conflict.
check
report conflicts
quit
