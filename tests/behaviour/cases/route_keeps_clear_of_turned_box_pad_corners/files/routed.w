(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path TOP 2000  -14000 -30000 -6000 -30000 -6000 30000
     -14000 30000)
    (net A ))
# Net B 
 (wire (path TOP 2000  13200 -30000 9200 -30000 9200 30000
     13200 30000)
    (net B ))
)
