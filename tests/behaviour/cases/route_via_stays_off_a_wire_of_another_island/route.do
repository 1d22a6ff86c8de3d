# G joins A on TOP to B on BOTTOM, and Q1 to Q2 by a fixed wire on BOTTOM
# that runs between them.  The connection from A to B needs a via, and the
# one from B to the fixed wire is routed on its own: when A to B is routed
# the fixed wire is neither of its ends.  Its via stands clear of that
# wire, so the copper the editor reads joins what the connections join and
# no more; B's wire to the fixed one tees into it.
route 1
write wires out.w
quit
