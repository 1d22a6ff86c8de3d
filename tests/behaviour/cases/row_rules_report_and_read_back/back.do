report rowcolumns back.rpt
