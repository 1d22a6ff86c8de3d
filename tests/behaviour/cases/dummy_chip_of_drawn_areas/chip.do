# Blocks and a keepout drawn on the board become the dummy chip: a block
# round both resistors, digitised corner by corner in the keepout mode and
# closed by the corner it lacks; a block round U1 dragged as two corners;
# a keepout on metal2 inside U1's block.  J1 lies in no block, so VCC and
# GND join the two blocks alone.
mode edit keepout
area add_pt 400 400
area add_pt 600 400
area add_pt 600 1100
area close_poly
set digitized 1
fence digitized
area add_pt 1100 600
area add_pt 1500 900
area close_poly
fence digitized
set digitized 2
area init_pt 1200 700
area add_pt 1300 800
area close_poly
fence digitized
mode measure
write dummy_ic chip.dsn
quit
