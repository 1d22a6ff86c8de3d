# The signal wire runs 260 um beside the ground wire, inside the 280 that
# the pair of their classes asks: the report names each net's classes.
check
report conflicts conflict.rpt
quit
