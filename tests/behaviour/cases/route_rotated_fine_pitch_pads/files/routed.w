(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path TOP 1800  10000 110000 10000 98000 53255 98000)
    (net A ))
 (wire (path BOTTOM 1800  53255 98000 53255 44140)
    (net A ))
 (wire (path TOP 1800  53255 44140 68855 44140)
    (net A ))
   (via via600 53255 98000 (net A ))
   (via via600 53255 44140 (net A ))
# Net B 
 (wire (path TOP 1800  110000 110000 69014 110000 69014 60402)
    (net B ))
# Net C 
 (wire (path TOP 1800  60000 110000 63358 110000 63358 67102)
    (net C ))
# Net D 
 (wire (path TOP 1800  10000 10000 10000 84860 57702 84860
     57702 71714)
    (net D ))
# Net E 
 (wire (path TOP 1800  110000 10000 40829 10000 40829 64966
     45329 64966)
    (net E ))
)
