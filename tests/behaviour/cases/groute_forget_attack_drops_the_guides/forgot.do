# The global paths are found, then the route is told to forget them from
# attack level 0 on: a fresh board starts its route at level 0, so every
# attempt runs without its guide and the wiring is the one "route" finds
# alone (plain.w of the second run).  "gr_pcb_forget_gpath_attack" is a
# named control of the router, not an option of set: set warns about the
# word and stores it all the same.
cb_groute 2
set gr_pcb_forget_gpath_attack 0
route 1
write wires forgot.w
quit
