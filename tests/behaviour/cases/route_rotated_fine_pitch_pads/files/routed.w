(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path TOP 1800  10000 110000 10000 92062 91505 92062
     91505 52945 75862 52945)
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
 (wire (path TOP 1800  70549 110000 60000 110000)
    (net C ))
 (wire (path BOTTOM 1800  70549 110000 70549 77760 67548 77760
     67548 72060)
    (net C ))
 (wire (path TOP 1800  67548 72060 67548 66059 63359 66059)
    (net C ))
   (via via600 70549 110000 (net C ))
   (via via600 67548 72060 (net C ))
# Net D 
 (wire (path TOP 1800  10000 10000 10000 81262 58891 81262
     58891 71716 57702 71716)
    (net D ))
# Net E 
 (wire (path TOP 1800  110000 10000 39028 10000 39028 66766
     44428 66766)
    (net E ))
)
