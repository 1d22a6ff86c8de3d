testpoint
report testpoint inserted.rpt
check
write wires inserted.w
delete testpoints
report testpoint deleted.rpt
quit
