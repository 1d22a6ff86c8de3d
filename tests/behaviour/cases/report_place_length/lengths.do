read wires routed.w
rule net D+ (length 500 100)
rule net D- (length 2000 10)
rule net VBUS (length 300)
rule net VCC (delay 5 1)
report lengths routed.rpt
report place_length
report lengths routed_again.rpt
quit
