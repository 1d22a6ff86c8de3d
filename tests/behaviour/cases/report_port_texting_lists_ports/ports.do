# No port yet: the report says so.  Then IO gets a port where it comes
# nearest the boundary and DATA one on both layers of U4's pad: each is
# listed under its net, in net order, with both layers where it has two.
# The routes file keeps them, and a fresh run that reads it lists them again.
report port_texting before.rpt
define (port_net IO)
define (identify_port_loc 900 700)
define (port (DATA  M1 & M2) (D_OUT))
report port_texting after.rpt
write routes ports.rte
quit
