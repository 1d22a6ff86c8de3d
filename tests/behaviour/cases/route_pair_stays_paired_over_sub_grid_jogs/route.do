# A pair runs straight up beside its connectors, under a keepout on the
# top layer by the bottom one.  The layers' wire grids differ (10 mil on
# top, 7 below), so the fat wire's centre line stands a unit or a few off
# the top layer's line on the bottom layer, and its layer changes leave
# sub-grid steps beside the vias (and a via a unit short of where the run
# turns to the pins).  The members' offset lines would turn back on such a
# step: those steps go before the fat wire is split, and the members run
# side by side at the pair's pitch of 30 mil (x 632 and 662), each changing
# layer at its own via on either side of the fat wire's (y 863 and 1550),
# without crossing.  Without it the split refused every way the fat wire
# found, and the members were routed alone, apart.
route 5
clean 2
check
write wire jogs.w
quit
