# Two pairs leave a long column of connector pins and end on a chip's
# pins: asked by "enlarge_term", each pair's fat pin at the connector has
# its pads stretched out past the column by the pair's gap, and the fat
# wire leaves from there, so the members run out of their pins side by
# side.
set enlarge_term 1
route 5
clean 2
check
write wire pairs.w
quit
