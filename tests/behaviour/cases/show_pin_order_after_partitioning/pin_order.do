# Four nets run the length of the board in two rows of global tiles.
# Partitioning alone leaves edge pins on the tile sides and nothing wired;
# "show pin_order" then runs the edge-pin order driver alone on them: the
# pins are ordered, spread and pulled into line with their pads, and the
# pieces inserted straight and joined into one wire per net.  It neither
# partitions again nor checks, completes or adds a troute pass to the
# routing history.
cb_groute 2
troute (partition only)
report status partition.rpt
sh grep "^| Troute\|Completion" partition.rpt
show pin_order
check
report status pin_order.rpt
sh grep "^| Troute\|Completion" pin_order.rpt
write wire tracks.w
quit
