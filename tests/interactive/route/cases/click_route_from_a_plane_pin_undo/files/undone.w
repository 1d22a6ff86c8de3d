(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net GND 
 (wire (path TOP 200  11000 11000 12000 11000)
    (net GND ))
)
