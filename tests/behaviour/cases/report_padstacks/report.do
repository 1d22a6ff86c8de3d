report padstacks padstacks.rpt
report via_images images.rpt
report vias vias.rpt
