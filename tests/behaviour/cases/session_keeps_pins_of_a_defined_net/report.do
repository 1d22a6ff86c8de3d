report unconnections unconnected.rpt
