(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path M2 100  2100 4700 2100 2920 3900 2920
     3900 1300)
    (net A ))
)
