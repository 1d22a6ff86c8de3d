report component R9 read.rpt
