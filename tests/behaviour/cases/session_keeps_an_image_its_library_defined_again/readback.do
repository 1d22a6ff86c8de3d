report component R1 r1.rpt
report place_rule rules.rpt
write session again.ses
