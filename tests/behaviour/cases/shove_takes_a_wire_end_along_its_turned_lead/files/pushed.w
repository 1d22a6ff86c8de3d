(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  5283 5283 5589 5589 5480 5698
     5480 7000)
    (net A ))
)
