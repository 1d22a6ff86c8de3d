# Partitioning alone ends the pass: nothing is inserted or completed, the
# routing history gains no troute pass, and no result is kept to refine.
troute (partition only)
report status partition.rpt
sh grep "^| Troute\|Completion" partition.rpt
troute (refine)
quit
