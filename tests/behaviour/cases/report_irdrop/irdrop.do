report irdrop none.rpt
rule net PWR (irdrop 0.5)
current_analysis
route 5
report irdrop ir.rpt
report place_irdrop
irdrop_analysis 100
current_analysis 100 2.5
