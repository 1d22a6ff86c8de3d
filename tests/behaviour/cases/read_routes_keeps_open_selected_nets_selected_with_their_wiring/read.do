# SIG1 and GND are open and selected for routing; the file brings SIG1's
# wiring, and the nets stay selected with it; VCC's wiring, read too, is not
# selected.
select net SIG1
select net GND
read routes board.rte (reset_changed)
write wires (selected_only) selected.w
quit
