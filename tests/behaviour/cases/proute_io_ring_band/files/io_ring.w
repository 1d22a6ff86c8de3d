(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VDD 
 (wire (path M1 100  220 4300 220 2700)
    (net VDD )
    (type protect))
 (wire (path M1 120  1800 220 220 220 220 2300)
    (net VDD )
    (type protect))
 (wire (path M1 100  2200 220 3800 220)
    (net VDD )
    (type protect))
)
