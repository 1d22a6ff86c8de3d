# Rules files loaded through the language link check the loaded cell in
# its own unit: a narrow pin, two pins too close, a via's M2 pad half a
# unit inside its M1 (each side), the wire beside it and the pins once
# grown; the markers go with the session.  Rules with errors say so and
# check nothing, a block nested in another fails both, and the markers of
# the run before stay; a section chosen by the cell's own layers finds
# only the thin wire; loaded again, the rules find the same; the shape
# selections find the four rectangles of M1 and the wire with its pad.
# Against M2, the via's pad overlaps and straddles it and the pins lie
# outside it.
# Sized by edges, stretched, grown within M2 and as a halo round the cell,
# the rules find the joined bars between B and C, both wide pins, the via's
# pad with its tab and the halo.
# Off a micron's grid: the corners of pins A and C, the via's M2 pad as
# drawn, and in M2's union two more where the wire meets the pad.
# Net N1 by its pins' names: the pads of B and C, not the unjoined wire.
# Edges: pin A's short ends and the sides beside them, and M2's stretches
# over the via's M1 pad.
# Modifiers: the pins of the gap, its sides, the narrow pin, the gap
# between parallel sides and no corner, the via's enclosure on its net,
# the wire's end near two pins of other nets, the gap made layers.
drevo_cmd load("cell.rul")
write session checked.ses
drevo_cmd load("bad.rul")
drevo_cmd load("nested.rul")
write session kept.ses
drevo_cmd load("choose.rul")
drevo_cmd load("cell.rul")
drevo_cmd load("shapes.rul")
drevo_cmd load("relations.rul")
drevo_cmd load("sizes.rul")
write session sized.ses
drevo_cmd load("grid.rul")
write session grid.ses
drevo_cmd load("nets.rul")
write session nets.ses
drevo_cmd load("edges.rul")
write session edges.ses
drevo_cmd load("modifiers.rul")
write session modifiers.ses
quit
