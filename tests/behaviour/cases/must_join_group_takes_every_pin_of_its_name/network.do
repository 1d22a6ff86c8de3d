# CELL has two pins named S and names S in a must-join group: the group
# takes both.  U1's pins join net N1 (three pins), and U2's, which have no
# net, share one made-up must-join net.
report network network.rpt
quit
