(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net GND 
 (wire (path top_layer 8000  50000 100000 250000 100000)
    (net GND )
    (type protect))
 (wire (path top_layer 8000  50000 100000 250000 100000)
    (net GND )
    (type protect))
# Net SIG 
 (wire (path top_layer 5000  150000 87000 150000 90900 200000 90900
     200000 87000)
    (net SIG ))
 (wire (path top_layer 5000  150000 87000 150000 90900 200000 90900
     200000 87000)
    (net SIG ))
)
