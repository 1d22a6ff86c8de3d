# The copper area of net N1, drawn as a polygon, holds pad C of net N2 and a
# piece of net N3's wire, both far from its edges: the check meets the
# area's whole inside, not only its outline.  The pad and the area are the
# board's own copper, taken in once the check counts them as movable.
check
setup_check (polygon_wire protected on)
check
report conflicts areas.rpt
write wire written.w
write session written.ses
quit
