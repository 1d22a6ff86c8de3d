(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  1000 4000 9000 4000)
    (net A ))
# Net B 
 (wire (path TOP 100  2000 1000 2000 6000 8000 6000
     8000 1000)
    (net B )
    (type protect))
)
