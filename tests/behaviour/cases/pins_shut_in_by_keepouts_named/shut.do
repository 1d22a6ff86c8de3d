# J2 stands inside keepouts on both of its layers: no wire reaches it, and
# the route says so where its passes end.  J4 sits under a keepout on the
# top layer only and is reached from below; J5 stands just beside the
# keepout's edge and is reached on the top layer too.  D's own fixed
# wiring runs from J7 and from J8 to a via each inside the keepouts: the
# connection left between those vias is named too, by its net and place.
route 2
quit
