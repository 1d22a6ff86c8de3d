(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net E 
 (wire (path TOP 100  3000 2000 3000 3050)
    (net E ))
 (wire (path BOTTOM 100  3000 3050 5000 3050 5000 5000)
    (net E ))
   (via via30 3000 3050 (net E ))
)
