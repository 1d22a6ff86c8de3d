(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path L1 100  2050 5500 20480 5500)
    (net A ))
# Net B 
 (wire (path L2 100  21669 10240 21669 4500)
    (net B ))
 (wire (path L1 100  21669 4500 2050 4500)
    (net B ))
   (via via20 21669 4500 (net B ))
# Net C 
 (wire (path L2 100  21439 10240 21439 3500)
    (net C ))
 (wire (path L1 100  21439 3500 2050 3500)
    (net C ))
   (via via20 21439 3500 (net C ))
# Net D 
 (wire (path L2 100  21159 10240 21159 2500)
    (net D ))
 (wire (path L1 100  21159 2500 2050 2500)
    (net D ))
   (via via20 21159 2500 (net D ))
# Net E 
 (wire (path L2 100  11000 15000 11000 1000)
    (net E ))
# Net F 
 (wire (path L2 100  13000 15000 13000 1000)
    (net F ))
)
