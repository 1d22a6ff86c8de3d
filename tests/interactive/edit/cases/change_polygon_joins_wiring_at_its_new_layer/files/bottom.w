(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SIG1 
 (wire (path TOP 100  5400 5000 7500 5000)
    (net SIG1 ))
 (wire (path BOTTOM 100  7500 1000 7500 4500)
    (net SIG1 ))
   (wire (rect BOTTOM 7000 4000 8000 6000)
    (net SIG1 )
    (type normal)
   )
)
