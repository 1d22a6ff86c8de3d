# The via of the mesh is an array template: at each crossing of two 30 mil
# stripes via_on_mesh places the array that fills the crossing (three cuts
# by three), not the template's single cut.
proute stripe (net VDD) (layer M1) (direction horizontal) (first_offset 285) (gap 400)
proute stripe (net VDD) (layer M2) (direction vertical) (first_offset 300) (gap 200)
proute via_on_mesh (net VDD)
check
write wire arrays.w
quit
