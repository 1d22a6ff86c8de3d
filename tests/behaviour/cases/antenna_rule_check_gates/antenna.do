check_type (include antenna_rule)
check
layer_property M1 (property antenna_area_coeff 0.001)
check
report antenna_rule shared.rpt
set antenna_rule_check (sum_gate off)
check
write conflicts marked.txt
report antenna_rule alone.rpt
set antenna_rule_check (mark_wire off)
check
write conflicts gates_marked.txt
layer_property M1 (property antenna_area_coeff 0.0008)
check
set antenna_rule_check (sum_gate on) (mark_wire on)
layer_property M1 (property antenna_area_coeff 0.0015)
check
report antenna_rule shared_over.rpt
set antenna_rule_check (foo on)
quit
