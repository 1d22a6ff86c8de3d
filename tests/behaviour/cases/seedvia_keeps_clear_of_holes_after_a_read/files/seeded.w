(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (via via_round_30 34600 3000 (net LONG ))
)
