# B's pins lie 60 mil beside A's wire on the same layer, C's 20 mil under
# D's wire on the other layer: straight, each would couple 1200 mil where
# the rules allow 300 closer than 100.
rule pcb (parallel_segment (gap 100) (limit 300))
rule pcb (tandem_segment (gap 100) (limit 300))
route 5
check
write wire routed.w
quit
