report component U3 loaded_u3.rpt
report component U4 loaded_u4.rpt
quit
