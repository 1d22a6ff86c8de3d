# OUTER loses B.Cu and gains In1.Cu, a new set TOP holds F.Cu alone and
# class L is to use it.  The rules file defines each set again before the
# classes that use them.
define (layer_set OUTER (add_layer In1.Cu) (remove_layer B.Cu))
define (layer_set TOP F.Cu)
circuit class L (use_layerset TOP)
report rules given.rpt (layerset class)
write rules rules.rul
quit
