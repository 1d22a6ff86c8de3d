(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 1)
# Net N1 
(bond U1-1 tallbond 467 530 front 0)
# Net N2 
(bond U1-2 tallbond 500 549 front 0)
# Net N3 
(bond U1-3 tallbond 533 530 front 0)
# Net N4 
(bond U1-4 widebond 559 510 front 0)
# Net N5 
(bond U1-5 widebond 540 477 front 0)
# Net N6 
(bond U1-6 tallbond 507 470 front 0)
# Net N8 
(bond U1-8 widebond 460 477 front 0)
# Net N9 
(bond U1-9 widebond 441 510 front 0)
)
