# The wires of a pair, each with a U-turn bent up beside the other's, are
# both too short: their turns move out together and the pair keeps its gap.
define (pair (wires (fromto A6-1 B6-1) (fromto A7-1 B7-1) (gap 50)))
check
elongate
check
write wire grown.w
quit
