testpoint
report testpoint inserted.rpt
check
write wires inserted.w
rule net BESIDE (testpoint (grid 40))
testpoint
write wires moved.w
delete testpoints
report testpoint deleted.rpt
quit
