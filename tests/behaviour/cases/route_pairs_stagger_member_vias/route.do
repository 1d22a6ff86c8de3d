# A pair on a straight run changes layer once: its member vias, each 26 mil
# across with 8 mil clearance, cannot stand side by side at the pair's
# pitch of 32 mil, so they stand diagonally about the fat via, 32 mil apart
# along the run as across it, each on its member's line, and the pair is
# still routed as a pair.
route 5
clean 2
check
write wire pair.w
quit
