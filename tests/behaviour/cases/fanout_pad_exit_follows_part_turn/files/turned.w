(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net S1 
 (wire (path TOP 60  10000 10000 10000 10360)
    (net S1 )
    (attr fanout))
   (via via20 10000 10360 (net S1 )
    (attr fanout))
# Net S2 
 (wire (path TOP 60  10000 15000 9640 15000)
    (net S2 )
    (attr fanout))
   (via via20 9640 15000 (net S2 )
    (attr fanout))
# Net S3 
 (wire (path BOTTOM 60  15000 15000 14640 15000)
    (net S3 )
    (attr fanout))
   (via via20 14640 15000 (net S3 )
    (attr fanout))
# Net S4 
 (wire (path TOP 60  5000 5000 5360 5000)
    (net S4 )
    (attr fanout))
   (via via20 5360 5000 (net S4 )
    (attr fanout))
)
