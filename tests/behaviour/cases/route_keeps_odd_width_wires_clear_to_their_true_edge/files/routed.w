(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net A 
 (wire (path Top 2000  15000 40000 15000 74251 85000 74251
     85000 40000)
    (net A ))
# Net X 
 (wire (path Top 2501  50000 5000 50000 70000)
    (net X )
    (type fix))
)
