# U1 is turned by 45 degrees and its two pads stand nearer each other than
# the clearance that A and B's class asks of everything: the footprint's
# own gap, which the check does not report.  The clean pass routes both
# connections with no conflict allowed and ends them on U1's pads.
check
clean 1
check
quit
