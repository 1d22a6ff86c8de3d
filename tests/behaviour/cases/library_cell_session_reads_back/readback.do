report component U3 read.rpt
report unconnections read.unc
