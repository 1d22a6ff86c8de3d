(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path L1 100  2050 3600 20610 3600)
    (net A ))
 (wire (path L2 100  20610 3600 20610 13400 21900 13400)
    (net A ))
   (via via20 20610 3600 (net A ))
# Net B 
 (wire (path L2 100  21201 3250 21201 8372 20790 8372
     20790 12400 21900 12400)
    (net B ))
 (wire (path L1 100  2050 3200 21201 3200 21201 3250)
    (net B ))
   (via via20 21201 3250 (net B ))
# Net C 
 (wire (path L1 100  2050 2800 22000 2800)
    (net C ))
 (wire (path L2 100  21900 11400 21414 11400 21414 3916
     22000 3916 22000 2800)
    (net C ))
   (via via20 22000 2800 (net C ))
# Net D 
 (wire (path L1 100  2050 2400 20970 2400)
    (net D ))
 (wire (path L2 100  20970 2400 20970 2630 21560 2630
     21560 2370 22516 2370 22516 10400 22100 10400)
    (net D ))
   (via via20 20970 2400 (net D ))
)
