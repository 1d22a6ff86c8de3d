(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (via via_round_30 3000 26000 (net ALONE ))
)
