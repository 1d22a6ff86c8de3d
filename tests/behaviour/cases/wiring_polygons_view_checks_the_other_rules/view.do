# Net N1's area, drawn with wire-plow, holds net N3's pads and wire: the
# pairs are the wiring-polygon check's.  Showing the Wiring Polygons row runs
# that check, and with it the rest of the whole check: a length rule given
# after the last check is met there too, and N3's wire is marked as too long.
setup_check (polygon_wire on)
check
rule net N3 (length 100 0)
view poly_wire on
select all length_error
report selected_objects too_long.rpt
view poly_wire off
check
quit
