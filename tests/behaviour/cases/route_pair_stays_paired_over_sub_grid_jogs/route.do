# A pair runs straight up beside its connectors, under a keepout on the
# top layer by the bottom one.  The layers' wire grids differ (10 mil on
# top, 7 below), so the fat wire's centre line stands a unit or a few off
# the top layer's line on the bottom layer, and its layer changes leave
# sub-grid steps beside the vias (and a via a unit short of where the run
# turns to the pins).  The members' offset lines would turn back on such a
# step: those steps go before the fat wire is split (one way the search
# finds has a U-turn through one, a via past the end and back: it folds
# like a turn straight back).  The search, seeing only the
# fat pins, changes layer at the corners beside the pins, where the member
# vias would meet the pads: in the pair's last round of attempts those
# changes go along the run to the first grid line where the vias clear
# the pads (y 434 and 1561), and the members run side by side at the
# pair's pitch of 30 mil (x 634 and 664) on the bottom layer, without
# crossing, from the first pass on.  Without the steps going the split
# refused every way the fat wire found, and the members were routed alone,
# apart; without the vias moving, the pair was routed alone in the first
# pass and as a pair only by the clean passes (vias at y 863 and 1550).
route 5
clean 2
check
write wire jogs.w
quit
