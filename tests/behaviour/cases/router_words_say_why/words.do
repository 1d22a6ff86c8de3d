seedvia
seedvia 100
write wire seeded.w
shove
route 10
shove
spread
crosstalk
rule pcb (parallel_segment (gap 20) (limit 50))
crosstalk
shove
linepack
wirepairs
viasites
pipeline
bus
wirebond
current_analysis
rule net VCC (irdrop 0.5)
report irdrop ir.rpt
current_analysis
irdrop_analysis
orphan
orphan -nomsg
quit
