report unconnections unconn.rpt
write session joined.ses
quit
