(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 1)
# Net N1 
(bond U1-1 tallbond 580 560 front 0)
# Net N2 
(bond U1-2 tallbond 600 560 front 0)
# Net N3 
(bond U1-3 tallbond 620 560 front 0)
# Net N7 
(bond U1-4 widebond 660 500 front 90)
)
