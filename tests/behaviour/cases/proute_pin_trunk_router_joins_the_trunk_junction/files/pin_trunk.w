(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VDD 
 (wire (path M1 400  200 4500 2070 4500)
    (net VDD )
    (type protect))
 (wire (path M1 400  6500 4500 9800 4500)
    (net VDD )
    (type protect))
 (wire (path M1 300  6500 3000 6500 4500)
    (net VDD )
    (type protect))
 (wire (path M1 300  2070 4500 2070 3000 2500 3000)
    (net VDD )
    (type protect))
 (wire (path M1 400  2070 4500 2500 4500 6500 4500)
    (net VDD )
    (type protect))
# Net SIG 
 (wire (path M1 100  2350 4000 2650 4000)
    (net SIG )
    (type protect))
)
