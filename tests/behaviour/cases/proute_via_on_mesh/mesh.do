# Stripes on both layers without vias; via_on_mesh then drops a via at each
# crossing, a second run finds every crossing covered, and protect_trunk
# leaves the stripes as they are.
proute stripe (net VDD) (layer M1) (direction horizontal) (first_offset 285) (gap 400)
proute stripe (net VDD) (layer M2) (direction vertical) (first_offset 300) (gap 200)
proute via_on_mesh (net VDD)
proute via_on_mesh (net VDD)
proute protect_trunk (net VDD)
check
report proute_failures mesh.rpt
write wire mesh.w
report unconnected unconnected.rpt
quit
