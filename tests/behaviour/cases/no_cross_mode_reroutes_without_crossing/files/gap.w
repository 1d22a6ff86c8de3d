(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net ACROSS 
 (wire (path TOP 100  500 25000 500 100 9500 100
     9500 25000)
    (net ACROSS ))
# Net DOWN 
 (wire (path TOP 100  5000 700 5000 29500)
    (net DOWN ))
)
