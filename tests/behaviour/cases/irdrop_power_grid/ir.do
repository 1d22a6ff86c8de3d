set default_via_resistance 200
report irdrop ir.rpt
write wires grid.w
route 3
report irdrop sized.rpt
write wires sized.w
quit
