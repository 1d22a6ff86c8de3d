(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path M2 100  9400 9720 9400 6170)
    (net A ))
   (via via20 9400 6170 (net A ))
)
