# Net B was wired by hand with a bump of 150 mil that nothing stands in the
# way of.  The fanout escapes U's pads (and R's) to vias; the wiring it
# leaves for routing to start from is tidied as it goes: B's bump is cut,
# so the written wire runs straight from H-1 to J-1, while the escapes
# keep their vias.
read wire notched.w
fanout
check
write wire fanned.w
quit
