rule pcb (parallel_noise (gap 60) (threshold 100) (weight 0.001))
rule net V (max_noise 0.5)
rule net V2 (max_noise 0.5)
set parallel_crosstalk_shielding off
report crosstalk unshielded.rpt
set parallel_crosstalk_shielding on
report crosstalk shielded.rpt
check
quit
