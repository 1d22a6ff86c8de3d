define (pair (wires (fromto P1a-1 P1b-1) (fromto N1a-1 N1b-1)))
rule pcb (parallel_segment (gap 50) (limit 500))
report crosstalk pairs.rpt
rule pcb (parallel_segment off)
rule pcb (tandem_noise (gap 10) (threshold 100) (weight 0.01))
rule net V (max_noise 4)
report crosstalk noise.rpt
define (layer_noise_weight (layer_pair TOP BOTTOM 0.5))
report crosstalk half_weight.rpt
define (layer_noise_weight (layer_pair TOP BOTTOM 0))
report crosstalk no_weight.rpt
define (layer_noise_weight (layer_pair TOP BOTTOM 1))
circuit net V (sample_window 10 20)
circuit net W (switch_window 30 40)
report crosstalk apart_in_time.rpt
circuit net W (switch_window 15 40)
report crosstalk overlapping_in_time.rpt
