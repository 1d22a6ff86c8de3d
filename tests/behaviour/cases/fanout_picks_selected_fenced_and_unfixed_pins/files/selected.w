(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net B 
 (wire (path TOP 60  19250 10000 19710 10000)
    (net B )
    (attr fanout))
 (wire (path TOP 60  20750 10000 20290 10000)
    (net B )
    (attr fanout))
   (via via20 19710 10000 (net B )
    (attr fanout))
   (via via20 20290 10000 (net B )
    (attr fanout))
)
