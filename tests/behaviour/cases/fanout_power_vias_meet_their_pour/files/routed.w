(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net P5 
 (wire (path TOP 60  5000 10000 15000 10000)
    (net P5 ))
)
