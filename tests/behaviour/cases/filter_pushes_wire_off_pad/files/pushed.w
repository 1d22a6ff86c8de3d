(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 1)
# Net C 
 (wire (path TOP 10  400 555 667 555 667 558
     733 558 733 555 1000 555)
    (net C ))
)
