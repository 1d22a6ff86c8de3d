(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path TOP 1800  10000 110000 28500 110000 28500 30256
     52138 30256 66610 44728)
    (net A ))
# Net B 
 (wire (path TOP 1800  110000 110000 110000 98688 69986 58674)
    (net B ))
# Net C 
 (wire (path TOP 1800  60000 110000 78430 110000 78430 78430
     64330 64330)
    (net C ))
# Net D 
 (wire (path TOP 1800  10000 25000 10000 10000)
    (net D ))
 (wire (path BOTTOM 1800  10000 25000 62275 25000 62275 80331)
    (net D ))
 (wire (path TOP 1800  62275 80331 60019 78075 60019 71331
     58674 69986)
    (net D ))
   (via via600 10000 25000 (net D ))
   (via via600 62275 80331 (net D ))
# Net E 
 (wire (path TOP 1800  13011 51081 13011 45381 17700 45381
     17700 10000 110000 10000)
    (net E ))
 (wire (path BOTTOM 1800  13011 51081 43913 51081)
    (net E ))
 (wire (path TOP 1800  43913 51081 43013 51981 43013 65481
     44435 66903)
    (net E ))
   (via via600 13011 51081 (net E ))
   (via via600 43913 51081 (net E ))
)
