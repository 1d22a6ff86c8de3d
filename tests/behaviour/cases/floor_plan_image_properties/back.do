report image CELL back.rpt
quit
