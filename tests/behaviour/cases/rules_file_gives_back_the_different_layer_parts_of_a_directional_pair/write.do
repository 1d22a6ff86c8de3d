# K to L holds a width on In1.Cu; L to K another width there, one on B.Cu
# and a clearance of its own.  A part defined for both orders cannot be
# taken from one again, so the rules file defines K to L's part for both
# and splits the pair with L to K's own rules, its two parts among them.
report rules given.rpt (class_class)
write rules rules.rul
quit
