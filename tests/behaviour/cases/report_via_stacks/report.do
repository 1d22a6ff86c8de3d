report stack_via_depth depth.rpt
report jumpers window
