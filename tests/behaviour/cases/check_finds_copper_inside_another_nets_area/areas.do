# The copper area of net N1 holds pad C of net N2 and a piece of
# net N3's wire, both far from its edges.  The wire is checked against the
# area's whole inside; the pad, like the area, is the board's own copper, so
# the pair is left out until the check is asked to take the areas and the
# protected copper as movable.
check
report conflicts plain.rpt
setup_check (polygon_wire protected on)
check
report conflicts areas.rpt
write wire again.w
quit
