# A partition alone cuts each of the four connections into three pieces at
# the tile sides its global path crosses, each piece ending on an edge pin
# that no wire lays yet.  A route pass that does not follow the track
# router takes such pieces whole again and completes the four connections.
# (Before, every piece failed: the search never starts or ends on the fixed
# shape an edge pin keeps.)
cb_groute 2
set gtile_partition_size 1
troute (partition only)
report unconnected partition.rpt
sh grep -c "From" partition.rpt
route 2
check
write wires whole.w
quit
