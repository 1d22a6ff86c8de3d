(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path M2 100  3900 1300 3900 1674 2228 1674
     2228 3916 2048 3916 2048 4700)
    (net A ))
# Net B 
 (wire (path M2 100  2100 1100 2100 740 4280 740
     4280 2048 4000 2048 4000 4800)
    (net B ))
# Net C 
 (wire (path M2 100  6395 1200 7900 1200)
    (net C ))
 (wire (path M2 100  6000 4800 6000 2048 6395 2048
     6395 1200)
    (net C ))
# Net D 
 (wire (path M1 100  6000 909 6144 909)
    (net D ))
 (wire (path M2 100  6000 1200 6000 909)
    (net D ))
 (wire (path M2 100  8000 2048 8000 4800)
    (net D ))
   (via via20 6000 909 (net D ))
)
