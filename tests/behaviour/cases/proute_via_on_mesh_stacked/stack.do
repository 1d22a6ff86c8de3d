# Horizontal stripes of one net stacked on M1 and M3, with nothing
# vertical to cross them: via_on_mesh joins each pair of stacked stripes
# with one via stack where they overlap, and a second run finds every
# stack in place.
proute stripe (net VDD) (layer M1) (direction horizontal) (first_offset 185) (gap 300)
proute stripe (net VDD) (layer M3) (direction horizontal) (first_offset 185) (gap 300)
proute via_on_mesh (net VDD)
proute via_on_mesh (net VDD)
check
write wire stack.w
quit
