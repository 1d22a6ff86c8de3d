# A routed pair changes layer at vias, so none of its wires ends on both
# pins of its connection; the limits given to the connection by its from-to
# and by a group of from-tos must judge those wires all the same.  The
# from-to's own limit is tighter than the net's and the lines name it; the
# group's gap, wider than the one the pair was routed at, is checked
# against every wire of both members.
route 5
report pairs fromto.rpt
define (group G (fromto J1-1 J2-2) (fromto J1-2 J2-1))
rule group G (edge_primary_gap 40)
check
report conflicts group.rpt
quit
