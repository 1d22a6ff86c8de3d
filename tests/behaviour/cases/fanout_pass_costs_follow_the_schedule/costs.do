# The costs of each fanout pass come from its place in a cycle of five
# that ends with the last pass: of two passes the first prices crossings
# at 110 and via clearances at 100, the second at the cycle's last, 140 and
# 120, with crossings and wire-to-via clearances halved on a board of two
# layers now that the fanout runs in conflict reduction.  The second pass
# finds the pads escaped and ends the command.  A single pass forbids
# crossings and clearances outright.
set show_costing 1
fanout 2
fanout 1
quit
