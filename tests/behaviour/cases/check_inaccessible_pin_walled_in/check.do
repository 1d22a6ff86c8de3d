# W1 is walled in on three sides by keepouts and on the fourth by the tall
# pad of another net, closer than a wire and its clearance fit: no wire
# leaves it.  P1 has the same three keepouts but its fourth side open, and
# A1 stands in the open: only W1 is counted, and the conflict report names
# it with the pad its marker stands on.  The wall's net pours all of TOP:
# a pour is filled again around a wire that leaves a pin, so it walls in
# nothing.
check (type inaccessible_pin)
report conflicts (type inaccessible_pin)
quit
