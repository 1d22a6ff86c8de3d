(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  2000 7000 3500 8500 8000 8500)
    (net VCC ))
)
