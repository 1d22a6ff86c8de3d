rule net PWR (irdrop 3000000)
irdrop_analysis 100
rule net VCC (irdrop 0.1)
route 5
report irdrop ir.rpt
quit
