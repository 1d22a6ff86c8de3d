(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net G 
 (wire (qarc Top 2000 10000 0 0 10000 0 0)
    (net G ))
 (wire (qarc Top 1000 0 10000 -10000 0 0 0)
    (net G ))
# Net K 
 (wire (path Top 2000  -5000 -15000 5000 -5000)
    (net K ))
)
