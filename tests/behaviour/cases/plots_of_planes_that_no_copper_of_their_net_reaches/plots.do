write gerber plot
quit
