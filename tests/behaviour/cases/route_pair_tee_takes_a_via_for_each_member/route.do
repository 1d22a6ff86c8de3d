# A pair of three pins a side: J1 and J3 close together, J2 above them
# beyond a keepout on the top layer, its pins through-hole.  Pass 1 routes
# J1-J3 straight across on the top layer; the pair's connection to J2
# comes down on the bottom layer under the keepout and changes layer right
# at the J1-J3 run, so each member takes a via at its own junction.  At
# the members' 32 mil pitch the two 40 mil vias would meet: spread apart on
# the via grid, P1's via stands left of its branch on its run, N1's below
# its run, each member's run meets its via (N1's through a stub from each
# half) and its branch leaves the via to its line.  (Before, the tee found
# no room for the vias and N1 went round by J3 on its own, over 600 mil
# from P1.)
route 1
check
write wire tee.w
write session tee.ses
quit
