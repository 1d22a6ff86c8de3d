# A pair from a top-layer connector to a bottom-layer one just right of
# it, on wire grids of 10 mil on top and 7 below.  The fat wire leaves J2
# on the bottom layer and changes layer at the corner where it turns up
# toward J1, 50 mil from J2's pins: the search saw only the fat pin over
# them, and at the corner the member via on the outside would stand
# closer to a pad than the clearance.  In the pair's last round of attempts the change of layer
# goes along the run away from J2 to the first grid line where both
# member vias clear the pads (y 1560): the members turn on the bottom
# layer, each takes its own via there, side by side 30 mil apart (x 639.5
# and 669.5), and they run on together on the top layer to J1.  Before, the
# pair was given up at every attempt, and the members were routed alone,
# apart all the way.
route 5
clean 2
check
write wire pair.w
quit
