(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net GND 
 (wire (path TOP 100  2500 4000 2500 3000)
    (net GND ))
   (via via30 2500 3000 (net GND ))
)
