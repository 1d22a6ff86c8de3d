report component U1 u1.rpt
report place_rule rules.rpt
write session again.ses
