report irdrop ir.rpt
quit
