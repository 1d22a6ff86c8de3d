report unconnections unconn.rpt
quit
