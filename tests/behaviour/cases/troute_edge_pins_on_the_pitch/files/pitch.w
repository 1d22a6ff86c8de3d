(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path L1 100  2050 3600 20650 3600)
    (net A ))
 (wire (path L2 100  20650 3600 20650 13400 21900 13400)
    (net A ))
   (via via20 20650 3600 (net A ))
# Net B 
 (wire (path L2 100  21300 4100 21300 8380 21100 8380
     21100 12400 21900 12400)
    (net B ))
 (wire (path L1 100  2050 3200 21300 3200 21300 4100)
    (net B ))
   (via via20 21300 4100 (net B ))
# Net C 
 (wire (path L1 100  2050 2800 22000 2800)
    (net C ))
 (wire (path L2 100  22100 11400 22525 11400 22525 10250
     22300 10250 22300 10200 21700 10200 21700 10250
     21600 10250 21600 3900 22000 3900 22000 2800)
    (net C ))
   (via via20 22000 2800 (net C ))
# Net D 
 (wire (path L1 100  2050 2400 21050 2400)
    (net D ))
 (wire (path L2 100  21050 2400 21050 2650 21525 2650
     21525 2370 22750 2370 22750 12000 21500 12000
     21500 10600 21900 10600)
    (net D ))
   (via via20 21050 2400 (net D ))
)
