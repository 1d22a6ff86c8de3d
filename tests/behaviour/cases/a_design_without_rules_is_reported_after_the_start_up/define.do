# A class without a rule gives the design none: the start-up still
# reports that the design holds no rules.
define (class POWER N$5 VCC)
