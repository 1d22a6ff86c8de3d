# Four nets leave a column of pads on the left in one row of global tiles
# and reach two components stacked in the upper right, so all four global
# paths run along that row and turn up one column.  The edge pins of the
# row's last tile side lead to the column's edge pins: the order found
# along the row is carried round the corner onto the column, and each
# segment gets extra edges for the pads its wires end at.  Troute inserts
# the straight runs and the layer changes at the corner itself (three of
# the four vias), the completion joins the rest; every connection is made
# and nothing conflicts.
cb_groute 2
troute
check
report status troute.rpt
sh grep "^| Troute\|Completion" troute.rpt
write wire corner.w
quit
