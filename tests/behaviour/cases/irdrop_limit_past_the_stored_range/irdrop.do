rule net PWR (irdrop 3000000)
irdrop_analysis 100
rule net VCC (irdrop 0.1)
route 5
report irdrop ir.rpt
rule net VCC (irdrop 0.1 3000000)
report irdrop ir_min.rpt
rule net VCC (irdrop 0.1 -2)
report irdrop ir_no_min.rpt
quit
