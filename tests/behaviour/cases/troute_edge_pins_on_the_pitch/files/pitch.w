(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path L1 100  2050 3600 20700 3600)
    (net A ))
 (wire (path L2 100  20700 3600 20700 13400 21900 13400)
    (net A ))
   (via via20 20700 3600 (net A ))
# Net B 
 (wire (path L1 100  2050 3200 20950 3200)
    (net B ))
 (wire (path L2 100  20950 3200 20950 12400 21900 12400)
    (net B ))
   (via via20 20950 3200 (net B ))
# Net C 
 (wire (path L1 100  2050 2800 22000 2800)
    (net C ))
 (wire (path L2 100  21900 11400 21400 11400 21400 3900
     22000 3900 22000 2800)
    (net C ))
   (via via20 22000 2800 (net C ))
# Net D 
 (wire (path L1 100  2050 2400 21200 2400)
    (net D ))
 (wire (path L2 100  21200 2400 21200 2650 21600 2650
     21600 2370 22525 2370 22525 10400 22100 10400)
    (net D ))
   (via via20 21200 2400 (net D ))
)
