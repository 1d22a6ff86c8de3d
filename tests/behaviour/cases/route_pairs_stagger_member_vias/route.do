# A pair on a straight run changes layer once: its member vias, each 26 mil
# across with 8 mil clearance, cannot stand side by side at the pair's
# pitch of 32 mil, so one of them stands a via pitch (34 mil) further along
# the run and the pair is still routed as a pair.
route 5
clean 2
check
write wire pair.w
quit
