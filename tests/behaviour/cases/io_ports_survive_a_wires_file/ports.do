# Two IO ports are placed: SIG1's carries a property, SIG2's is an edge
# port whose place is locked.  The wires file writes each as a wiring area
# with its io_port clause, so that the next run reads them back as ports.
define (io_port (net SIG1) (id p1) (side top) (property (rail 3)))
define (io_port (net SIG2) (id p2) (side left 750) (type edge_port) (place_type lock))
assign_io_port
write wire ports.w
quit
