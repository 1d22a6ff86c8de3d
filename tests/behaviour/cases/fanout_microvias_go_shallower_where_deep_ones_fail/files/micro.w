(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net E 
 (wire (path TOP 60  6000 10000 6460 10000)
    (net E )
    (attr fanout))
   (via blind1 6460 10000 (net E )
    (attr fanout))
# Net F 
 (wire (path TOP 60  20000 10000 20460 10000)
    (net F )
    (attr fanout))
   (via blind1 20460 10000 (net F )
    (attr fanout))
# Net G 
 (wire (path BOTTOM 60  20000 10000 20460 10000)
    (net G )
    (attr fanout))
   (via bury 20460 10000 (net G )
    (attr fanout))
)
