(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SC 
 (wire (path BOTTOM 100  7000 3000 7000 7000)
    (net SC ))
)
