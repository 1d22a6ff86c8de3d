(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path BOTTOM 60  10500 10000 10500 6070 25000 6070
     25000 6000)
    (net A ))
 (wire (path TOP 60  10000 10000 10500 10000)
    (net A )
    (attr fanout))
   (via via30 10500 10000 (net A )
    (attr fanout))
)
