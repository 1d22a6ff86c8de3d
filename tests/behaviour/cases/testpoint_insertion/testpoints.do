testpoint
report testpoint inserted.rpt
delete testpoints
report testpoint deleted.rpt
quit
