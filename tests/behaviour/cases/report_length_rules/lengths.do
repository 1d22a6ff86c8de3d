read wires routed.w
report lengths none.rpt
rule net D+ (length 500 100)
rule net D- (length 2000 10)
rule net VBUS (length 300)
rule net VCC (delay 5 1)
report lengths
select net D-
report lengths selected.rpt
report lengths /no/such/dir/x.rpt
