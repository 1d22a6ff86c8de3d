(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path M2 100  9400 10080 9400 8580)
    (net A ))
   (via via20 9400 8580 (net A ))
)
