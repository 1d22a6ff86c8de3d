(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 60  9250 8990 9250 9250)
    (net A )
    (attr fanout))
 (wire (path BOTTOM 60  9250 8990 25000 8990 25000 6000)
    (net A ))
   (via via20 9250 8990 (net A )
    (attr fanout))
# Net C 
 (wire (path TOP 60  9650 4000 9650 16000)
    (net C ))
)
