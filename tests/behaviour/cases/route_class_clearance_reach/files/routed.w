(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 1000)
# Net A 
 (wire (path TOP 1000  10000 14250 10000 14500 50000 14500
     50000 14250)
    (net A ))
)
