(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  6000 3000 3000 3000)
    (net A ))
 (wire (path TOP 100  6000 3000 9000 3000)
    (net A ))
 (wire (path TOP 100  6000 3000 6000 7000)
    (net A ))
# Net C 
 (wire (path TOP 100  13000 3000 19000 3000)
    (net C )
    (type fix))
 (wire (path TOP 100  13000 3000 16000 3000 16000 7000)
    (net C )
    (type fix))
)
