# A toporoute without insertion leaves each connection in pieces between
# junction points that it spread along the tile sides without heed of the
# pads there.  A route pass that does not follow the track router routes
# the connections whole, pin to pin along their global paths: four
# attempts, not forty.
cb_groute 2
set gtile_partition_size 1
toporoute
report unconnected open.rpt
sh grep -c "From" open.rpt
route 2
check
write wires whole.w
quit
