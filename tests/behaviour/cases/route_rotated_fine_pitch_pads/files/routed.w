(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path TOP 1800  10000 110000 24900 110000 24900 44140
     67055 44140)
    (net A ))
# Net B 
 (wire (path TOP 1800  110000 110000 73518 110000 73518 62204
     65657 54343)
    (net B ))
# Net C 
 (wire (path TOP 1800  60000 60000 67860 67860 67860 110000
     60000 110000)
    (net C ))
# Net D 
 (wire (path TOP 1800  10000 61109 10000 10000)
    (net D ))
 (wire (path BOTTOM 1800  10000 61109 36286 61109)
    (net D ))
 (wire (path TOP 1800  36286 61109 50086 61109)
    (net D ))
   (via via600 10000 61109 (net D ))
   (via via600 36286 61109 (net D ))
# Net E 
 (wire (path TOP 1800  110000 75571 110000 10000)
    (net E ))
 (wire (path BOTTOM 1800  110000 75571 40056 75571)
    (net E ))
 (wire (path TOP 1800  40056 75571 50856 75571)
    (net E ))
   (via via600 110000 75571 (net E ))
   (via via600 40056 75571 (net E ))
)
