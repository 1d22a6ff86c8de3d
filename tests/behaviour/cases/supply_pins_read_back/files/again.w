(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
   (supply_pin U1-VDD (net VDD))
   (supply_pin U2-VDD (net VDD))
# Net S 
 (wire (path M1 2000  -50000 0 50000 0)
    (net S ))
)
