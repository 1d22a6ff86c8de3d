eco session.ses
report rowcolumns after.rpt
