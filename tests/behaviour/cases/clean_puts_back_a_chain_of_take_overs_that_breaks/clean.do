# The board of the chained take-over, with two keepouts that leave N5 no
# way round once N3 leaves U2-3 along its axis: one from the lower edge to
# just under U2's first lead, one from the upper edge to just over the way
# N3 takes along the top.  N1 lifts N3, N3 lifts N5, N5 finds no clean
# way: N3 gives up the way it found and N1 the way it found, and every
# wire of the chain is back as it was before the take-over.  The pass then
# goes on as with a single take-over: the wiring written is that of a
# clean pass whose take-over of N3 did not stand.
check
clean 1
check
write wire cleaned.w
quit
