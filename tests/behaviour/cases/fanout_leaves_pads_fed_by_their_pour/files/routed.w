(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net GND 
 (wire (path TOP 60  8000 10000 8000 9640 12000 9640
     12000 10000)
    (net GND ))
 (wire (path TOP 60  8000 10000 10000 10000)
    (net GND ))
)
