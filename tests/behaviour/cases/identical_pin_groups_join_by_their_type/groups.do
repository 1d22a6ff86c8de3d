# Four identical-pin groups of one cell, as loading joins them:
# - S1 S2 S3 (strong) share SIG and are bridged in a chain, S1-S2 and
#   S2-S3, so S2 carries two bridges;
# - W1 W2 (weak) have no net: the net made up for them joins nothing the
#   cell must keep, so it goes again and the pins stay netless;
# - M1 M2 (must join) have no net: they keep a made-up net, unrouted, with
#   no bridge.  A declared net already starts with the made-up names'
#   prefix (in capitals), so the made-up name grows by "new_";
# - P Q (strong) sit in two declared nets: loading warns once, for Q, and
#   both keep their nets.
report component U1 cell.rpt
report net SIG sig.rpt
report unconnections open.unc
quit
