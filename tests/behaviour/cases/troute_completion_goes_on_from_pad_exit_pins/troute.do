# Two parts face each other, each with two rows of four pads; five nets,
# three of them with more than two pins.  The global paths of U1-2, U2-2
# and U2-3 leave their pads beyond the pads' clearance, so the sweep lays
# the straight runs out of them to their exit pins.  The completion goes on
# from those pins: N0's connection from U2-3's pin finds no way on from
# there at first and is searched again from N0's whole copper once N0's
# other connections are made, so that it joins U2-1 to N0's run along the
# far row by a short piece and leaves N2 its way from U1-7 in between U2's
# two rows.  Every connection is made and nothing conflicts.
cb_groute 2
troute
check
report status troute.rpt
sh grep "^| Troute\|Completion" troute.rpt
write wire exits.w
quit
