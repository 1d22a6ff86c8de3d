(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net GND 
 (wire (path TOP 100  10000 7500 10000 2000)
    (net GND ))
 (wire (path BOTTOM 100  10000 8000 10000 7500)
    (net GND ))
   (via via20 10000 7500 (net GND ))
# Net A 
 (wire (path BOTTOM 100  4500 5000 15000 5000)
    (net A ))
 (wire (path TOP 100  5000 5000 4500 5000)
    (net A ))
   (via via20 4500 5000 (net A ))
)
