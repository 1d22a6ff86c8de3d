(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net S1 
 (wire (path TOP 60  10000 10000 10000 10310 19690 10310
     19690 10000 20000 10000)
    (net S1 ))
)
