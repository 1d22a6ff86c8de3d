(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
# Net SB 
 (wire (path top_layer 2500  120000 160000 280000 160000)
    (net SB ))
   (via via600 120000 160000 (net SB ))
   (via via600 280000 160000 (net SB ))
)
