(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path L1 100  2100 5600 2100 6014 4096 6014)
    (net A ))
 (wire (path L1 100  20480 6014 21900 6014 21900 5600)
    (net A ))
 (wire (path L1 100  20480 6014 4096 6014)
    (net A ))
# Net B 
 (wire (path L1 100  2100 4400 2100 4146 4096 4146)
    (net B ))
 (wire (path L1 100  20480 4146 21900 4146 21900 4400)
    (net B ))
 (wire (path L1 100  20480 4146 4096 4146)
    (net B ))
# Net C 
 (wire (path L1 100  2100 3600 2100 3966 4096 3966)
    (net C ))
 (wire (path L1 100  20480 3966 21900 3966 21900 3600)
    (net C ))
 (wire (path L1 100  20480 3966 4096 3966)
    (net C ))
# Net D 
 (wire (path L1 100  2100 2400 2100 2048 4096 2048)
    (net D ))
 (wire (path L1 100  20480 2048 21900 2048 21900 2400)
    (net D ))
 (wire (path L1 100  20480 2048 4096 2048)
    (net D ))
)
