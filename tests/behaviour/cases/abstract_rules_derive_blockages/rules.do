# The abstract rules keep their weak connections and via masters as
# properties of the cell and write the abstract, cell.abstract: the cell's
# boundary, its pins on their nets, its properties and the M1 blockage
# saved to it; the M2 blockage, saved to the layout, marks the cell.
# Refused statements keep nothing.
drevo_cmd load("blockage.rul")
report design_property props.rpt
write session blockage.ses
drevo_cmd load("bad.rul")
quit
