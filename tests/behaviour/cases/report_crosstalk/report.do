report crosstalk none.rpt
rule pcb (parallel_segment (gap 50) (limit 500))
rule layer BOTTOM (max_noise 0.5)
rule net C (tandem_segment (gap 20) (limit 300))
rule class FAST (parallel_noise (gap 30) (threshold 100) (weight 0.01))
rule class_class FAST SLOW (parallel_segment (gap 45) (limit 400))
report crosstalk
report crosstalk /nonexistent_folder/xtalk.rpt
