# The U-shaped fence round both pads, drawn as one outline in place of three
# rectangles: the route keeps inside it all the same.  The point on the
# bottom edge goes on along it and only moves that corner; the last side is
# left open, and closing the outline adds the corner it lacks, since a fence
# is always drawn orthogonally.
mode edit fence
area snap none
area add_pt 400 200
area add_pt 1000 200
area add_pt 1600 200
area add_pt 1600 800
area add_pt 1200 800
area add_pt 1200 400
area add_pt 800 400
area add_pt 800 800
area close_poly
fence digitized
mode measure
route 3
write wire fenced.w
quit
