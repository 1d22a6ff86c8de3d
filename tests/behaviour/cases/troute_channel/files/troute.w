(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path M2 100  2100 4700 2100 2920 3900 2920
     3900 1300)
    (net A ))
# Net B 
 (wire (path M2 100  2150 2640 2100 2640 2100 1300)
    (net B ))
 (wire (path M1 100  4000 4800 4000 2640 2150 2640)
    (net B ))
   (via via20 4000 4800 (net B ))
   (via via20 2150 2640 (net B ))
# Net C 
 (wire (path M2 100  6100 4700 6100 2920 7900 2920
     7900 1300)
    (net C ))
# Net D 
 (wire (path M2 100  6150 2640 6100 2640 6100 1300)
    (net D ))
 (wire (path M1 100  8000 4800 8000 2640 6150 2640)
    (net D ))
   (via via20 8000 4800 (net D ))
   (via via20 6150 2640 (net D ))
)
