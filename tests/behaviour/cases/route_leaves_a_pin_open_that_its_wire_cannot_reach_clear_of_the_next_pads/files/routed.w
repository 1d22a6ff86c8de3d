(wiring 
# Wiring file created by Kestrove V<version>
 (resolution um 10)
)
