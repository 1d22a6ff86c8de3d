# With the conduit switch off the row of standard cells stands between
# the two blocks: each gap keeps the room its own estimate gives it, and
# the blocks pack close to the cells on either side.
pre_route_compaction (design_size variable) (direction V) (conduit_enlargement 100) (ignore_standard_cell_in_conduit off)
write placement packed.pl
route 10
check
quit
