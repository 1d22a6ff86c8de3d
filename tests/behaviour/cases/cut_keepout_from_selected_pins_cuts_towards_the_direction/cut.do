# The cell of the to-edge case: pins A and B each have a wire through the
# keepout, A's northwards and B's eastwards.  Only A is selected: cut north
# from it, 30 beyond the pin (past the keepout's top) and 10 on the other
# sides, A's wire is clear and B's still crosses the keepout.  A second
# cut, from B to the east, clears B's too.
check
select pin U1-A
cut_keepout from_selected_pins (cut_direction north) (cut_length 30) (cut_clearance 10)
check
unselect all pins
select pin U1-B
cut_keepout from_selected_pin (cut_direction east) (cut_length 80) (cut_clearance 10) (cut_type image)
check
quit
