# The width of the next runs of SIG1 from R1-2 (a 50 by 60 pad; the rule
# width is 10): the pad's edges, the default, a width given, each refused
# where it cannot be used.  The first run is 16 wide, the two after the
# width is given back as 0 are 10 again, as a wire of their own.
edit_pick 540 500
edit_use_wire_width
edit_use_pin_wide
edit_use_pin_narrow
edit_use_default_width
edit_use_default_width
edit_use_width 16
edit_use_width 16
edit_irt_pt 800 500
edit_use_pin_wide
edit_use_width 0
edit_irt_pt 800 775
edit_irt_pt 1150 775
write wire widths.w
