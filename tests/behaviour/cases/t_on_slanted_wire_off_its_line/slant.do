# The wire from U1 ends on the fixed slanted wire from J1 to J2, its end
# rounded a fraction of a mil beside that wire's centre line but well
# inside its copper: the three pins are joined and nothing is left to
# route.  The slanted wire is cut where the end meets it.
report unconnections open.txt
write wire slant.w
quit
