set default_via_resistance 200
report irdrop ir.rpt
quit
