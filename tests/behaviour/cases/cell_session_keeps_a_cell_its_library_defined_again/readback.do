report component U1 u1.rpt
write session again.ses
