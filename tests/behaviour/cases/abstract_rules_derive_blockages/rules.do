# The abstract rules keep their weak connections and via masters as
# properties of the cell and leave their blockages as markers; refused
# statements keep nothing.
drevo_cmd load("blockage.rul")
report design_property props.rpt
write session blockage.ses
drevo_cmd load("bad.rul")
quit
