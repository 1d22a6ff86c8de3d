# Three wires of S meet at a point inside the copper of S's via, beside its
# centre, and the shortest runs on to the via.  They meet at a junction of
# their own, as the router leaves them: the via does not stand for the ends
# of the other two, and the end of the wire going down comes 100 from N's
# wire where 200 is asked, as the via does.  Nor does the via, itself too
# near N's wire, stand for the shortest: it counts on its own as well.
check
report conflicts conflicts.txt
quit
