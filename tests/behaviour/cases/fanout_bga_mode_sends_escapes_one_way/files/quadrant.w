(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net S1 
 (wire (path TOP 60  8499 9249 8499 9250 9000 9250)
    (net S1 )
    (attr fanout))
   (via via20 8499 9249 (net S1 )
    (attr fanout))
# Net S2 
 (wire (path TOP 60  8510 9749 8510 9750 9000 9750)
    (net S2 )
    (attr fanout))
   (via via20 8510 9749 (net S2 )
    (attr fanout))
# Net S3 
 (wire (path TOP 60  8510 10249 8510 10250 9000 10250)
    (net S3 )
    (attr fanout))
   (via via20 8510 10249 (net S3 )
    (attr fanout))
# Net S4 
 (wire (path TOP 60  8510 10749 8510 10750 9000 10750)
    (net S4 )
    (attr fanout))
   (via via20 8510 10749 (net S4 )
    (attr fanout))
# Net S5 
 (wire (path TOP 60  10499 9249 10499 9250 11000 9250)
    (net S5 )
    (attr fanout))
   (via via20 10499 9249 (net S5 )
    (attr fanout))
# Net S6 
 (wire (path TOP 60  10510 9749 10510 9750 11000 9750)
    (net S6 )
    (attr fanout))
   (via via20 10510 9749 (net S6 )
    (attr fanout))
# Net S7 
 (wire (path TOP 60  10510 10249 10510 10250 11000 10250)
    (net S7 )
    (attr fanout))
   (via via20 10510 10249 (net S7 )
    (attr fanout))
# Net S8 
 (wire (path TOP 60  10510 10749 10510 10750 11000 10750)
    (net S8 )
    (attr fanout))
   (via via20 10510 10749 (net S8 )
    (attr fanout))
)
