report component U3 u3.rpt
report component U4 u4.rpt
report component U5 u5.rpt
report component NOPE nope.rpt
