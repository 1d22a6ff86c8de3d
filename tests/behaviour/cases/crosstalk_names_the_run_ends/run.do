rule net A1 (parallel_segment (gap 50) (limit 500))
report crosstalk run.rpt
quit
