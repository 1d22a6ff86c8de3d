report invocation inv.rpt
