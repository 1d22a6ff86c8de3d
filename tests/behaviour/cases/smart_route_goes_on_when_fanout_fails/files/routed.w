(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  7500 8250 13250 8250 13250 9500)
    (net A ))
# Net B 
 (wire (path TOP 100  7500 7750 13750 7750 13750 9500)
    (net B ))
# Net C 
 (wire (path TOP 100  7500 7250 14250 7250 14250 9500)
    (net C ))
# Net D 
 (wire (path TOP 100  7500 6750 14750 6750 14750 9500)
    (net D ))
)
