# Two ports, on both layers each; a click far from both takes nothing, a
# click a little off the IO port takes it, and undo gives it back.
define (port_net IO)
define (identify_port_loc 900 700)
define (port (DATA  M1 & M2) (D_OUT))
report port_texting two.rpt
edit_delete_port 600 500
edit_delete_port 900.4 299.6
report port_texting one.rpt
undo
report port_texting back.rpt
quit
