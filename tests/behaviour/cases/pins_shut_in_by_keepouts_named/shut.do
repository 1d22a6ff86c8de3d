# J2 stands inside keepouts on both of its layers: no wire reaches it, and
# the route says so where its passes end.  J4 sits under a keepout on the
# top layer only and is reached from below; J5 stands just beside the
# keepout's edge and is reached on the top layer too.
route 2
quit
