(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 60  25000 6000 9250 6000 9250 9250)
    (net A ))
# Net B 
 (wire (path TOP 60  10750 10750 11210 10750)
    (net B )
    (attr fanout))
 (wire (path TOP 60  16000 13000 15540 13000)
    (net B )
    (attr fanout))
   (via via20 11210 10750 (net B )
    (attr fanout))
   (via via20 15540 13000 (net B )
    (attr fanout))
)
