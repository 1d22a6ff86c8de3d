(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path TOP 1800  10000 110000 24900 110000 24900 44138
     67056 44138)
    (net A ))
# Net B 
 (wire (path TOP 1800  82205 110000 110000 110000)
    (net B ))
 (wire (path BOTTOM 1800  82205 110000 82205 60402)
    (net B ))
 (wire (path TOP 1800  82205 60402 69016 60402)
    (net B ))
   (via via600 82205 110000 (net B ))
   (via via600 82205 60402 (net B ))
# Net C 
 (wire (path TOP 1800  60000 110000 35428 110000 35428 55452
     55741 55452)
    (net C ))
# Net D 
 (wire (path TOP 1800  10000 91162 10000 10000)
    (net D ))
 (wire (path BOTTOM 1800  10000 91162 45456 91162)
    (net D ))
 (wire (path TOP 1800  45456 91162 39028 91162 39028 61109
     50084 61109)
    (net D ))
   (via via600 10000 91162 (net D ))
   (via via600 45456 91162 (net D ))
# Net E 
 (wire (path TOP 1800  110000 10000 110000 80972 53235 80972
     53235 75572)
    (net E ))
)
