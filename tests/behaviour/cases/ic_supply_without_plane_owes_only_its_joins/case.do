# An IC design has no planes: its supply nets are fed by their own stripes.
# VSS is a stripe with Q2's source on it and Q3's source apart: two islands
# of its own copper, which owe one join: an anchor on Q2's source, the
# stripe island's pin rather than a junction point of the stripe, so the
# route passes take it on.  Q3's source, the net's central pin, stands for
# the missing plane: the anchor heads for it and the first pass joins the
# two islands, so nothing is left unrouted.  VDD is one pin alone: its
# copper is whole and owes nothing.  The status report's figure, the route
# passes' unroutes and the unconnections report name the same connections.
report status before_status.rpt
report unconnected before_unconn.rpt
route 3
report status after_status.rpt
report unconnected after_unconn.rpt
write wire supply.w
quit
