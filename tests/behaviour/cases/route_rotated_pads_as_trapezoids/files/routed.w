(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path TOP 1800  10000 110000 10000 43384 67955 43384)
    (net A ))
# Net B 
 (wire (path TOP 1800  69014 59646 69014 60402 110000 60402
     110000 110000)
    (net B ))
# Net C 
 (wire (path TOP 1800  60000 110000 71747 110000 71747 67247
     63358 67247 63358 65302)
    (net C ))
# Net D 
 (wire (path TOP 1800  10000 10000 34197 10000)
    (net D ))
 (wire (path BOTTOM 1800  34197 10000 34197 60353)
    (net D ))
 (wire (path TOP 1800  34197 60353 50986 60353)
    (net D ))
   (via via600 34197 10000 (net D ))
   (via via600 34197 60353 (net D ))
# Net E 
 (wire (path TOP 1800  110000 10000 52045 10000)
    (net E ))
 (wire (path BOTTOM 1800  52045 10000 52045 85460)
    (net E ))
 (wire (path TOP 1800  52045 85460 52045 76615)
    (net E ))
   (via via600 52045 10000 (net E ))
   (via via600 52045 85460 (net E ))
)
