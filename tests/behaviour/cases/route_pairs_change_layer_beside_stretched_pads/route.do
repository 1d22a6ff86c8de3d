# The pairs of route_pairs_stretch_connector_pads with a wall across the
# top layer between the parts.  "enlarge_term" 2 stretches the pads of each
# pair's fat pin in x, the pair's gap past the column, and puts escape
# rectangles on the bottom layer beside the column: the fat wire runs on
# the bottom layer from rectangle to rectangle, and each member changes
# layer there with a via of its own, side by side at the pair's pitch, and
# goes on to its pin on the top layer.
set enlarge_term 2
route 5
clean 2
check
write wire pairs.w
quit
