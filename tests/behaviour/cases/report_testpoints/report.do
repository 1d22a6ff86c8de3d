report testpoint
report rules rules.rpt (PCB)
report net FRONT_TP front_tp.rpt
rule net EXEMPT (testpoint (grid 20 (direction x) (offset 5)))
report testp grids.rpt
report net EXEMPT exempt.rpt
report diode
report tie tie.rpt
report testpoint /nonexistent_folder/tstpt.rpt
