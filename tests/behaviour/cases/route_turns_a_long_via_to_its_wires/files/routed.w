(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N 
 (wire (path BOTTOM 100  5000 700 5000 8350)
    (net N ))
 (wire (path TOP 100  5000 1500 5000 700)
    (net N ))
   (via wide 5000 700 (rotate 90) (net N ))
)
