# Cell U1 spans 800 of the board's 1000 across, and its keepout on M1 with
# it; a via of net N1 stands under the keepout.  Among 50 components the
# load retiles that keepout round everything on a net, the via included, by
# the rule clearance, and the check is clean.  With one component fewer the
# load cuts round the cell's own pin only, and the via's pad on M1 stays
# inside the keepout.
check
quit
