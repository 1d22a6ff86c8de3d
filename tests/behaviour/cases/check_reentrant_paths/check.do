# Only the wire that runs back across itself is a re-entrant path: a short
# mitre whose straight ends overlap is a corner, segments that only touch
# along a box edge do not overlap, a fixed wire is left alone, and two wires
# of different nets crossing are the clearance check's business.
check (type reentrant_path)
# The report of the same check lists the pair and does not also say that
# nothing was found.
report conflicts conflicts.rpt (type reentrant_path)
quit
