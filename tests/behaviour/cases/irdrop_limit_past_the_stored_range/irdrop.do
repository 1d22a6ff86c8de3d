rule net PWR (irdrop 3000000)
rule net VCC (irdrop 0.1)
route 5
report irdrop ir.rpt
quit
