fix net D
report unconnections listed.rpt
fix net A
fix net B
report unconnections none.rpt
