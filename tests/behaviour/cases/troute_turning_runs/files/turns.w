(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path L1 100  2050 5500 20660 5500)
    (net A ))
 (wire (path L2 100  20660 5500 20660 13400 21900 13400)
    (net A ))
   (via via20 20660 5500 (net A ))
# Net B 
 (wire (path L1 100  2050 4500 20890 4500)
    (net B ))
 (wire (path L2 100  20890 4500 20890 12400 21900 12400)
    (net B ))
   (via via20 20890 4500 (net B ))
# Net C 
 (wire (path L1 100  2050 3500 22000 3500)
    (net C ))
 (wire (path L2 100  21900 11400 21389 11400 21389 3916
     22000 3916 22000 3500)
    (net C ))
   (via via20 22000 3500 (net C ))
# Net D 
 (wire (path L1 100  2050 2500 21120 2500)
    (net D ))
 (wire (path L2 100  21120 2500 21120 3270 22516 3270
     22516 10400 22100 10400)
    (net D ))
   (via via20 21120 2500 (net D ))
# Net E 
 (wire (path L2 100  11000 1000 11000 15000)
    (net E ))
# Net F 
 (wire (path L2 100  13000 1000 13000 15000)
    (net F ))
)
