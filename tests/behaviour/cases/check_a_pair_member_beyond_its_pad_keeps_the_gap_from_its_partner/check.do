# Both members of a pair end on their pads, the pads 8 mil apart (the
# clearance), the pair's gap 22.  What is left of each member beyond its
# pad comes 18.4 mil from the other (P1's last run into U1-1 and its run up
# to it, against N1's first run off U2-2): each of the two pieces of P1 is
# too near N1's piece, as the oracle finds, though the part of each wire
# that faced the other lay on its pad.
check
report conflicts conflicts.txt
quit
