(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path BOTTOM 60  25000 6000 9250 6000 9250 8990)
    (net A ))
 (wire (path TOP 60  9250 9250 9250 8990)
    (net A )
    (attr fanout))
   (via via20 9250 8990 (net A )
    (attr fanout))
# Net C 
 (wire (path TOP 60  9650 16000 9650 4000)
    (net C ))
)
