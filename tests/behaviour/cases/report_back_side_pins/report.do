report component U1 u1.rpt
report component U2 u2.rpt
report component U3 u3.rpt
report component U4 u4.rpt
report component U5 u5.rpt
