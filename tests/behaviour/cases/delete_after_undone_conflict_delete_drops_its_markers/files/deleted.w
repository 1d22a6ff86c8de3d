(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net X 
 (wire (path top_layer 2500  200000 20000 200000 220000)
    (net X )
    (type protect))
)
