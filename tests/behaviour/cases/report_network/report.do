report network -ratio
report network sorted.rpt -length
report network layers.rpt -layer_length
select net A
report network selected.rpt
report network bad.rpt -bogus
