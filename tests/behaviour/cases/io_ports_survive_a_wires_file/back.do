# Read into the design again, the ports come back as the ports they were:
# written again they are the same, and forgetting every IO port leaves no
# wiring behind.
read wire ports.w
write wire back.w
forget all io_ports
write wire gone.w
quit
