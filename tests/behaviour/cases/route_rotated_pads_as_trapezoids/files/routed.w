(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path TOP 1800  10000 110000 10000 30255 52138 30255
     66610 44727)
    (net A ))
# Net B 
 (wire (path TOP 1800  110000 110000 110000 98688 69987 58675)
    (net B ))
# Net C 
 (wire (path TOP 1800  64331 64331 68981 68981 68981 110000
     60000 110000)
    (net C ))
# Net D 
 (wire (path TOP 1800  34267 10000 10000 10000)
    (net D ))
 (wire (path BOTTOM 1800  34267 10000 34267 45425)
    (net D ))
 (wire (path TOP 1800  34267 45425 50089 61247)
    (net D ))
   (via via600 34267 10000 (net D ))
   (via via600 34267 45425 (net D ))
# Net E 
 (wire (path TOP 1800  110000 77891 110000 10000)
    (net E ))
 (wire (path BOTTOM 1800  110000 77891 62381 77891)
    (net E ))
 (wire (path TOP 1800  62381 77891 53616 77891 52193 76468)
    (net E ))
   (via via600 110000 77891 (net E ))
   (via via600 62381 77891 (net E ))
)
