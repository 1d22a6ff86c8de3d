report component U2 cell.rpt
report unconnections read.unc
