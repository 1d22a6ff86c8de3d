route 3
report status routed.rpt
undo
report status undone.rpt
redo
report status redone.rpt
undo
sh grep Completion monitor.sts
write session undone.ses
sh grep Completion monitor.sts
quit
