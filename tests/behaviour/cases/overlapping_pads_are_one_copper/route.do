route 5
report unconnections unconn.rpt
write session routed.ses
quit
