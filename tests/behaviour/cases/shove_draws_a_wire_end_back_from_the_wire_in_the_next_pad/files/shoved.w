(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 1)
# Net A 
 (wire (path TOP 10  493 700 493 500)
    (net A ))
# Net B 
 (wire (path TOP 10  507 300 507 494)
    (net B ))
)
