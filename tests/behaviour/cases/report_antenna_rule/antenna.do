layer_property "1#Top" (property antenna_area_coeff 0.5)
layer_property "16#Bottom" (property antenna_perimeter_coeff 2)
via_property "Round1$13.779528" (property antenna_capacity 2.5)
report antenna_rule ant.rpt
report antenna_rule ( format yarb ) yarb.rpt
