# Image BLK is a soft block.  "output" with no rounds runs only the
# assignment step, which assigns nothing; "input" only the set-up; "fast"
# the set-up and the rounds; "assign" only the global
# route of the pin windows.  Every command starts from the default options:
# the last one still takes "iteration 0" as not given.
define (image BLK (pin_assignment (macro_type soft)))
pin_optimization (mode output) (iteration 0)
pin_optimization (mode input)
pin_optimization (mode fast)
pin_optimization (mode assign)
pin_optimization (mode output)
pin_optimization (mode sideways)
quit
