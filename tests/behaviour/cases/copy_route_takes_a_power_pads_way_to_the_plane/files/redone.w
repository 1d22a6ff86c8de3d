(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net GND 
 (wire (path TOP 100  2000 4000 2000 3000)
    (net GND ))
 (wire (path TOP 100  8000 4000 8000 3000)
    (net GND ))
 (wire (path TOP 100  5000 4000 5000 3000)
    (net GND ))
   (via via30 2000 3000 (net GND ))
   (via via30 5000 3000 (net GND ))
   (via via30 8000 3000 (net GND ))
)
