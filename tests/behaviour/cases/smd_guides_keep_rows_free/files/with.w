(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net ACROSS 
 (wire (path TOP 80  5500 13500 5500 12099 14500 12099
     14500 13500)
    (net ACROSS ))
# Net UP 
 (wire (path TOP 80  9900 13000 9900 16500)
    (net UP ))
)
