(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net T1 
 (wire (path TOP 60  5500 5300 5500 5680)
    (net T1 )
    (attr fanout))
   (via via_blind 5500 5680 (net T1 )
    (attr fanout))
# Net B1 
 (wire (path TOP 60  5500 4700 5500 4320)
    (net B1 )
    (attr fanout))
   (via via_blind 5500 4320 (net B1 )
    (attr fanout))
# Net T3 
 (wire (path TOP 60  5900 5300 5900 5680)
    (net T3 )
    (attr fanout))
   (via via_blind 5900 5680 (net T3 )
    (attr fanout))
# Net B3 
 (wire (path TOP 60  5900 4700 5900 4320)
    (net B3 )
    (attr fanout))
   (via via_blind 5900 4320 (net B3 )
    (attr fanout))
# Net T5 
 (wire (path TOP 60  6300 5300 6300 5680)
    (net T5 )
    (attr fanout))
   (via via_blind 6300 5680 (net T5 )
    (attr fanout))
# Net B5 
 (wire (path TOP 60  6300 4700 6300 4320)
    (net B5 )
    (attr fanout))
   (via via_blind 6300 4320 (net B5 )
    (attr fanout))
)
