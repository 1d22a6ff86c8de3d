do compspc.rpt
do thrhold.rpt
report component_spacings back_spacing.rpt
report folding_threshold back_threshold.rpt
quit
