(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path L1 100  2050 3600 20660 3600)
    (net A ))
 (wire (path L2 100  20660 3600 20660 13400 21900 13400)
    (net A ))
   (via via20 20660 3600 (net A ))
# Net B 
 (wire (path L1 100  2050 3200 20890 3200)
    (net B ))
 (wire (path L2 100  20890 3200 20890 12400 21900 12400)
    (net B ))
   (via via20 20890 3200 (net B ))
# Net C 
 (wire (path L1 100  2050 2800 22000 2800)
    (net C ))
 (wire (path L2 100  21900 11400 21389 11400 21389 3916
     22000 3916 22000 2800)
    (net C ))
   (via via20 22000 2800 (net C ))
# Net D 
 (wire (path L1 100  2050 2400 21209 2400)
    (net D ))
 (wire (path L2 100  21209 2400 21209 2630 21604 2630
     21604 2390 22516 2390 22516 10400 22100 10400)
    (net D ))
   (via via20 21209 2400 (net D ))
)
