# The status file and the status display before and after a pass of the
# space-tile router: a monitor of the run sees the pass, the connections it
# routed and what is left unconnected.
sh grep Completion monitor.sts
evaluate (route_pass)
evaluate (current_wire)
evaluate (unconnect_wire)
spaceroute 1
sh grep Completion monitor.sts
evaluate (route_pass)
evaluate (current_wire)
evaluate (unconnect_wire)
evaluate (complete_wire)
quit
