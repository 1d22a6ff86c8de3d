(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net B 
 (wire (path TOP 2000  64772 64772 90000 90000 105000 90000)
    (net B ))
)
