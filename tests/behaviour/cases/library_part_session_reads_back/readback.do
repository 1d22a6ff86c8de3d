report component R20 read.rpt
report unconnected read.unc
write session again.ses
