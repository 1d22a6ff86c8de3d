report keepouts read.rpt
write session again.ses
quit
