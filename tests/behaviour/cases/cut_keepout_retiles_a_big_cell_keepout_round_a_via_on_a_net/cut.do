# Cell U1 spans 800 of the board's 1000 across, its keepout on M1 with it,
# and a via of net N1 stands under the keepout.  Loaded with -nocutout
# nothing is cut: the first check finds the via and the wire leaving pin A
# inside the keepout.  Among 50 components cut_keepout by a distance
# retiles the keepout round everything on a net, the via included, and the
# second check is clean.  With one component fewer the command opens the
# keepout round the cell's own pin only, and the via stays inside it.
check
cut_keepout 5
check
quit
