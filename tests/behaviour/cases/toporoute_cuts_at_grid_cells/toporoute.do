# Four nets run the length of the board in two rows of global tiles.  A
# toporoute before any troute command partitions by grid cells, here a
# tile a side: every tile side a net's global path crosses cuts its
# connection with an edge pin, whatever its pads.  The pieces are ordered,
# spread and inserted straight, and joined through their corner points
# into one straight wire per net: the sweep alone, without the maze
# router, wires every connection, and nothing conflicts.  (Without the
# partition there are no edge pins and nothing is inserted.)
cb_groute 2
set gtile_partition_size 1
toporoute insert on
check
report status toporoute.rpt
sh grep "^| Troute\|Completion" toporoute.rpt
write wire tracks.w
quit
