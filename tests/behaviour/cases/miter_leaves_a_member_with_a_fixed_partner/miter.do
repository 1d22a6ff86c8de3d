# A pair steps sideways in a jog before a 45-degree run, and the user has
# fixed one member (N1).  The corner pass may not move N1, so it must not
# move P1 alone either: a V-notch cut, a slanted jog or a mitred pad exit
# of P1 would leave it out of step with N1 and the pair without its gap.
# The written wires hold both members as they were read.
read wire jogs.w
check
miter
check
write wire mitred.w
quit
