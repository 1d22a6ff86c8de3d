(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net S1 
 (wire (path TOP 60  9000 9500 9000 9760)
    (net S1 )
    (attr fanout))
   (via via20 9000 9760 (net S1 )
    (attr fanout))
# Net S2 
 (wire (path TOP 60  9000 10500 9460 10500)
    (net S2 )
    (attr fanout))
   (via via20 9460 10500 (net S2 )
    (attr fanout))
# Net S3 
 (wire (path TOP 60  11000 9500 11000 9240)
    (net S3 )
    (attr fanout))
   (via via20 11000 9240 (net S3 )
    (attr fanout))
# Net S4 
 (wire (path TOP 60  11000 10500 11460 10500)
    (net S4 )
    (attr fanout))
   (via via20 11460 10500 (net S4 )
    (attr fanout))
)
