report unconnections readback.rpt
quit
