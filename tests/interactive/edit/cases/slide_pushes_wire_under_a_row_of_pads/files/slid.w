(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  4000 5600 4000 5000 10000 5000
     10000 5600)
    (net N1 ))
# Net N3 
 (wire (path TOP 100  2000 4900 3820 4900 3820 4820
     4320 4820 4320 4520 7680 4520 7680 4820
     10180 4820 10180 4900 12000 4900)
    (net N3 ))
)
