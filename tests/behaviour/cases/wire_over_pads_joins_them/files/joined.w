(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  5000 4600 8000 4600)
    (net VCC )
    (type route))
 (wire (path TOP 100  8000 4600 11000 4600)
    (net VCC )
    (type route))
# Net GND 
 (wire (path TOP 100  8000 5400 8000 8000)
    (net GND )
    (type route))
 (wire (path TOP 100  8000 8000 8000 9000)
    (net GND )
    (type route))
 (wire (path TOP 100  8000 8000 11000 8000 11000 5400)
    (net GND )
    (type route))
 (wire (path TOP 100  5000 5400 5000 8000 8000 8000)
    (net GND )
    (type route))
)
