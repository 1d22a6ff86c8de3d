report clusters back.rpt
quit
