(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
)
