# The wire of N3 across the board is packed towards U5 below it (a
# spacing threshold of 100).  The solve moves its BOTTOM run between two
# vias from y 1400 to 1232 and its first TOP run with U2's pin to 2063; the
# wire grid and the via grid are 25 mil, so the BOTTOM run and both vias
# land on 1225 and the TOP run on 2075.  That run now ends 12 mil from
# U2's pin, still on its pad (25 mil round it): it ends there, with no jog
# back to the pin.  The wire still reaches both its ends and adds no
# conflict.
set maintain_wire_spacing_threshold 100
pre_route_compaction (direction V)
check
report unconnections packed.unc
write wire packed.w
quit
