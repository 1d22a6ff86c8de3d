(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net GND 
 (wire (path TOP 100  19000 12000 15000 12000 15000 7000)
    (net GND ))
)
