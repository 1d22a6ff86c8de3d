(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path TOP 1800  10000 98000 10000 110000)
    (net A ))
 (wire (path BOTTOM 1800  10000 98000 80144 98000 80144 61862)
    (net A ))
 (wire (path TOP 1800  80144 61862 77144 58862 77144 53462
     76171 52489)
    (net A ))
   (via via600 10000 98000 (net A ))
   (via via600 80144 61862 (net A ))
# Net B 
 (wire (path TOP 1800  110000 110000 110000 101236 68712 59948)
    (net B ))
# Net C 
 (wire (path TOP 1800  60000 110000 78430 110000 78430 78430
     64330 64330)
    (net C ))
# Net D 
 (wire (path TOP 1800  10000 10000 10000 84086 72774 84086
     58674 69986)
    (net D ))
# Net E 
 (wire (path TOP 1800  110000 10000 30256 10000 30256 52724
     44435 66903)
    (net E ))
)
