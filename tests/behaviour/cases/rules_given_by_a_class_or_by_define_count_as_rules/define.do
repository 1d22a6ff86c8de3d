# The design holds no rules; a class defined with one gives the design a
# rule, so the start-up does not report a design without rules.  The
# second run loads a design whose only rule is a class's.
define (class POWER N$5 VCC (rule (width 20)))
