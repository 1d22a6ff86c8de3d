# Two pairs turn a right-angle corner, each member 24 mil from the other
# (32 mil centre to centre).  The corner pass cuts each pair's corner on
# the pair's centre line and gives both members its offsets: two exact
# 45-degree mitres that stay 32 mil apart, so the pair keeps its gap
# through the corner.  N2's wire is written from its far end, against its
# partner: its mitre runs its own way round.
read wire corner.w
check
miter
check
write wire mitred.w
quit
