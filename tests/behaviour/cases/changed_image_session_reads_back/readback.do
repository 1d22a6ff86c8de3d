report component R1 r1_read.rpt
report component R3 r3_read.rpt
report component R2 r2_read.rpt
write session again.ses
