check
write corners out.crn
write conflicts out.cnf
write dlx out.dlx
write network out.net
select net SIG1
write selected_nets out.ext
write padstacks out.pad
write layer_props props.prp
sh sed -n "2,$ w props_body.prp" props.prp
write rules out.rul
write gerber plot
write hpgl plot.plt
read gerber plot_apt.gb
read gerber plot_1.gb
read gerber out.net
quit
