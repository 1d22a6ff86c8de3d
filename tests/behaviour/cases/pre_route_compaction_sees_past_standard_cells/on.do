# With the switch on the upper block looks past the cells to the lower
# block: the room between the two, over the cells' row that offers no
# track of its own, is kept enlarged as one conduit, so the upper block
# stays farther up and the cells spread in the room between; the lower
# block moves as far as before, and the design routes whole either way.
pre_route_compaction (design_size variable) (direction V) (conduit_enlargement 100) (ignore_standard_cell_in_conduit on)
write placement conduit.pl
route 10
check
quit
