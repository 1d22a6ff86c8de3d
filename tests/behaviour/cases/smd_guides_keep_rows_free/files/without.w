(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net ACROSS 
 (wire (path TOP 80  14500 13500 5500 13500)
    (net ACROSS ))
# Net UP 
 (wire (path TOP 80  9900 16500 5020 16500 5020 12420
     9900 12420 9900 13000)
    (net UP ))
)
