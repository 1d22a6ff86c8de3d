(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 60  9250 10000 10750 10000)
    (net A )
    (attr fanout))
 (wire (path TOP 60  11251 10000 10750 10000)
    (net A )
    (attr fanout))
   (via blind2 11251 10000 (net A )
    (attr fanout))
# Net E 
 (wire (path TOP 60  10501 14000 10000 14000)
    (net E )
    (attr fanout))
   (via blind2 10501 14000 (net E )
    (attr fanout))
# Net F 
 (wire (path TOP 60  10000 17000 10460 17000)
    (net F )
    (attr fanout))
   (via blind1 10460 17000 (net F )
    (attr fanout))
)
