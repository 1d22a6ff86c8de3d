eco session.ses
check
report unconnections unconnected.rpt
write session after.ses
