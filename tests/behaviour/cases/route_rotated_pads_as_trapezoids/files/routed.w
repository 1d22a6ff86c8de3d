(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path TOP 1800  10000 98000 10000 110000)
    (net A ))
 (wire (path BOTTOM 1800  10000 98000 45237 62763 82243 62763)
    (net A ))
 (wire (path TOP 1800  82243 62763 76989 57509 76989 54363
     75643 53017)
    (net A ))
   (via via600 10000 98000 (net A ))
   (via via600 82243 62763 (net A ))
# Net B 
 (wire (path TOP 1800  110000 110000 110000 100334 75642 65976
     75642 64330 69986 58674)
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
