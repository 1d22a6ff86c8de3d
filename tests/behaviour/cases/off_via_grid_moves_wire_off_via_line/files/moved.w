(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 100  5000 2000 5080 2000 5080 9000
     5000 9000)
    (net N1 ))
   (via via30 5000 2000 (net N1 ))
   (via via30 5000 9000 (net N1 ))
)
