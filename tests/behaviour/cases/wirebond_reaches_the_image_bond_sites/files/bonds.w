(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 1)
# Net N1 
(bond U1-1 tallbond 480 560 front 0)
# Net N2 
(bond U1-2 tallbond 500 560 front 0)
# Net N3 
(bond U1-3 tallbond 520 560 front 0)
# Net N4 
(bond U2-1 tallbond 440 220 back  90)
# Net N5 
(bond U2-2 tallbond 440 200 back  90)
# Net N6 
(bond U2-3 tallbond 440 180 back  90)
# Net N7 
(bond U1-4 widebond 560 500 front 90)
# Net N8 
(bond U2-4 widebond 500 140 back  180)
)
