(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (wire (rect BOTTOM 16000 2000 17000 3000)
    (net VCC )
    (type protect)
   )
   (wire (rect TOP 7000 4000 8000 6000)
    (net VCC )
    (type normal)
   )
# Net SIG1 
 (wire (path TOP 100  7500 5000 5400 5000)
    (net SIG1 ))
   (wire (poly BOTTOM 0  10000 4000 11000 4000 11000 5000
     10000 5000 10000 4000)
    (net SIG1 )
    (type normal)
   )
)
