# A pair steps sideways in a jog before a 45-degree run.  The corner pass
# takes the jog out of both members together, each member's new corner
# where its own straight and slanted runs meet, so the pair keeps its gap.
read wire jogs.w
check
miter
check
write wire mitred.w
quit
