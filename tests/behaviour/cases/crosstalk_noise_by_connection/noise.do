rule pcb (tandem_noise (gap 10) (threshold 100) (weight 0.01))
rule net V (max_noise 4)
report crosstalk noise.rpt
quit
