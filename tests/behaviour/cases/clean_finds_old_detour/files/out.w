(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net AROUND 
 (wire (path TOP 100  16000 4000 16000 10310 4000 10310
     4000 4000)
    (net AROUND ))
)
