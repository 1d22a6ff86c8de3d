(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net GND 
 (wire (path TOP 100  5000 10400 2000 10400 2000 8000)
    (net GND ))
)
