# Both wires are twice as wide as the pads they end on, and their ends
# stick out toward each other.  With a net's wires selected, shrink_wire
# trims those only: the other wire keeps its ends and the conflicts between
# it and the selected net stay.  With nothing selected it trims both and
# nothing is left too close.
check
select net NEAR
shrink_wire
check
write wire selected.w
unselect all nets
shrink_wire
check
write wire all.w
quit
