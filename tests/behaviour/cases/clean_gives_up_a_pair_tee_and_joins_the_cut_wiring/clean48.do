# The same with 48 mil vias, which do not fit on the members' 32 mil pitch
# beside the partner's wiring: P1's tee vias stand off its line, and its
# J1-J2 wires are cut back at the corner and meet the first via through
# stubs.  The attempt given up takes the stubs too, so the wires are whole
# again at the corner before N1's attempt tees in there.
check
clean 1
check
write wire tee48.w
quit
