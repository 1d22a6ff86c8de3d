rule pcb (parallel_segment (gap 50) (limit 500))
report crosstalk pcb.rpt
check
rule pcb (parallel_segment off)
rule class FAST (parallel_segment (gap 50) (limit 500))
report crosstalk class.rpt
check
rule class FAST (parallel_segment off)
rule net B1 (parallel_segment (gap 50) (limit 500))
rule net B2 (parallel_segment (gap 50) (limit 500))
rule net B3 (parallel_segment (gap 50) (limit 500))
rule net B4 (parallel_segment (gap 50) (limit 500))
report crosstalk net.rpt
check
rule net B1 (parallel_segment off)
rule net B2 (parallel_segment off)
rule net B3 (parallel_segment off)
rule net B4 (parallel_segment off)
rule pcb (parallel_segment (gap 50) (limit 1500))
report crosstalk longer_limit.rpt
check
rule pcb (parallel_segment off)
rule class_class FAST SLOW (parallel_segment (gap 50) (limit 500))
report crosstalk class_pair.rpt
check
