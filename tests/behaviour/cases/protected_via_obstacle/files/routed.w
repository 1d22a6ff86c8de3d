(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N1 
 (wire (path TOP 60  15000 8000 20000 8000)
    (net N1 ))
 (wire (path TOP 60  15000 8000 15000 12000)
    (net N1 ))
 (wire (path TOP 60  15000 8000 10000 8000)
    (net N1 ))
   (via via20 15000 12000 (net N1 )
    (type protect))
# Net N2 
 (wire (path TOP 60  10000 12000 10000 12360 20000 12360
     20000 12000)
    (net N2 ))
)
