# The component spacing and folding threshold reports, before and after
# rules change the type table: every pair of device types once (ports
# left out, the transistors' own overlap shown), the foldable types with
# their sizes.  The pin statistics count the pins of every net and every
# component.  The second run reads the two reports back as do files and
# writes them again unchanged.
report component_spacings default.rpt
report folding_threshold unset.rpt
define_spacing (type n_transistor p_transistor) (distance 2 1.5)
define_spacing (type cap cap) (distance 3) (allow_overlap)
define_port_type (pad_in)
define_fold_thresh (type n_transistor p_transistor) (min_size 1) (max_size 4.5) (choices 3)
report component_spacings
report folding_threshold
report pin_stat pins.rpt
quit
