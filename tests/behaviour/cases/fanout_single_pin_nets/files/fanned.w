(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net S1 
 (wire (path TOP 60  9000 9250 9460 9250)
    (net S1 )
    (attr fanout))
   (via via20 9460 9250 (net S1 )
    (attr fanout))
# Net LONE 
 (wire (path TOP 60  11000 9250 11000 8990)
    (net LONE )
    (attr fanout))
   (via via20 11000 8990 (net LONE )
    (attr fanout))
# Net +UNUSED_PINS+ 
 (wire (path TOP 60  9000 10750 9000 11010)
    (net +UNUSED_PINS+ )
    (attr fanout))
   (via via20 9000 11010 (net +UNUSED_PINS+ )
    (attr fanout))
)
