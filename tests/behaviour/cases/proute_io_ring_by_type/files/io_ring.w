(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VDD 
 (wire (path M1 100  300 4300 300 2700)
    (net VDD )
    (type protect))
 (wire (path M1 120  1800 500 300 500 300 2300)
    (net VDD )
    (type protect))
 (wire (path M1 100  2200 500 3800 500)
    (net VDD )
    (type protect))
)
