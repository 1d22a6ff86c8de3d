(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  2000 5410 5008 5410 5008 5413
     5275 5413 5275 5410 8000 5410)
    (net A ))
# Net C 
 (wire (path TOP 100  10410 2000 10410 5008 10413 5008
     10413 5275 10410 5275 10410 8000)
    (net C ))
# Net D 
 (wire (path BOTTOM 100  12000 4590 14725 4590 14725 4587
     14992 4587 14992 4590 18000 4590)
    (net D ))
)
