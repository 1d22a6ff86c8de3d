check_type (include antenna_rule)
check
layer_property M1 (property antenna_area_coeff 0.001)
check
set antenna_rule_check (sum_gate off)
check
write conflicts marked.txt
set antenna_rule_check (mark_wire off)
check
write conflicts gates_marked.txt
layer_property M1 (property antenna_area_coeff 0.0008)
check
set antenna_rule_check (foo on)
quit
