(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 1)
# Net A 
(bond U1-1 bondpad 470 600 front 0)
# Net B 
(bond U1-2 bondpad 490 600 front 0)
)
