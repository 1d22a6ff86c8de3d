route 3
clean 1
check
write gerber plot
write dlx plot.dlx
write hpgl plot.plt
quit
