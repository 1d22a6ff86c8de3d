# U1's must-join pins M1 M2 sit on a net made up for them when the design
# was loaded.  Image B adds a strong pair S1 S2 without a net: the new
# pins join as a loaded B would, so the strong pair, which would only be
# bridged, stays netless and the made-up net it took first goes again,
# while M1 M2 keep a made-up net of their own.  Undo gives back image A
# with its net.
change component_image B (component U1)
report component U1 cell.rpt
report unconnections changed.unc
undo
report unconnections undone.unc
quit
