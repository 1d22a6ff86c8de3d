report unconnections back.rpt
quit
