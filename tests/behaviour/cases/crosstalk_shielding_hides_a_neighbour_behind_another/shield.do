rule pcb (parallel_noise (gap 60) (threshold 100) (weight 0.001))
rule net V (max_noise 0.5)
rule net V2 (max_noise 0.5)
rule net V3 (max_noise 1)
set parallel_crosstalk_shielding off
report crosstalk unshielded.rpt
set parallel_crosstalk_shielding on
report crosstalk shielded.rpt
check
set sort_crosstalk_report by_noisiest_shapes
set crosstalk_report_max_shapes 2
report crosstalk sorted.rpt
set crosstalk_report_layers (layer BOTTOM)
report crosstalk sorted_bottom.rpt
quit
