# N's via stands on its own pad turned 135 degrees: its pieces and the
# pad's meet corner to corner with the pad's copper between them, no
# conflict.  M's via stands 195 from its square pad's corner where 200 is
# asked, with only a slanting wire between them: one conflict.
check
report conflicts
quit
