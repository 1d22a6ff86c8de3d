route 5
clean 1
check
write gerber plot
write dlx plot.dlx
quit
