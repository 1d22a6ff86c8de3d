read floor_plan super.pln
report clusters back.rpt
quit
