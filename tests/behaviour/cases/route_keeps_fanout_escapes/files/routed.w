(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path BOTTOM 60  25000 6000 24540 6000)
    (net A )
    (attr fanout))
 (wire (path TOP 60  24540 6000 9710 6000 9710 9250
     9250 9250)
    (net A ))
   (via via20 24540 6000 (net A )
    (attr fanout))
# Net B 
 (wire (path BOTTOM 60  25000 14000 24540 14000)
    (net B )
    (attr fanout))
 (wire (path TOP 60  24540 14000 24540 10750 10750 10750)
    (net B ))
   (via via20 24540 14000 (net B )
    (attr fanout))
)
