(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path L1 100  6150 7500 12108 7500 12108 7000
     13800 7000 13800 6600)
    (net A ))
# Net B 
 (wire (path L1 100  6150 6500 12108 6500 12108 6070
     14470 6070 14470 7400 14200 7400)
    (net B ))
# Net C 
 (wire (path L1 100  6200 5400 6200 5170 14000 5170
     14000 5500)
    (net C ))
# Net D 
 (wire (path L2 100  13570 4046 13570 4096 12108 4096)
    (net D ))
 (wire (path L1 100  6150 4500 12108 4500 12108 4096)
    (net D ))
 (wire (path L1 100  14000 3500 13570 3500 13570 4046)
    (net D ))
   (via via20 12108 4096 (net D ))
   (via via20 13570 4046 (net D ))
# Net E 
 (wire (path L2 100  7168 3500 7168 4880)
    (net E ))
 (wire (path L1 100  7168 4880 7168 4930 8192 4930
     8192 4730 14000 4730 14000 4500)
    (net E ))
 (wire (path L1 100  6000 3500 7168 3500)
    (net E ))
   (via via20 7168 3500 (net E ))
   (via via20 7168 4880 (net E ))
# Net F 
 (wire (path L1 100  6150 2500 14000 2500)
    (net F ))
)
