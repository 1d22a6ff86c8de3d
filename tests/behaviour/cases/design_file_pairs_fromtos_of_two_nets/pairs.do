# The pair and the group come after the nets: each from-to names pins of
# its own net, not of the net read last.
report pairs pairs.rpt
report rules groups.rpt (group G1)
quit
