report unconnected read.unc
report component R2 read.rpt
