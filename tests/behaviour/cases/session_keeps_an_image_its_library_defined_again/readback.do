report component R1 r1.rpt
write session again.ses
