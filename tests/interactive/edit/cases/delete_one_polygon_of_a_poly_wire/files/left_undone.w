(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG1 
 (wire (path TOP 100  7750 12500 7750 16000)
    (net SIG1 ))
   (wire (poly TOP 0  7000 11000 8500 11000 8500 14000
     7000 14000 7000 11000)
     (poly TOP 0  9500 11000 11000 11000 11000 14000
     9500 14000 9500 11000)
    (net SIG1 )
    (type normal)
   )
   (wire (rect BOTTOM 7000 1000 9000 3000)
    (net SIG2 )
    (type normal)
   )
)
