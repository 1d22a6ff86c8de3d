(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net PASS 
 (wire (path F.Cu 2500  -30000 -10323 -30000 -11073 30000 -11073
     30000 -10323)
    (net PASS ))
)
