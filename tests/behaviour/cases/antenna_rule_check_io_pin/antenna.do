check_type (include antenna_rule)
layer_property M1 (property antenna_area_coeff 0.001)
set antenna_rule_check (sum_gate off)
check
write conflicts marked.txt
report antenna_rule ( format yarb ) yarb.rpt
quit
