(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net PROBE 
 (wire (path TOP 100  13000 3000 16000 3000)
    (net PROBE ))
 (wire (path BOTTOM 100  16000 3000 19000 3000)
    (net PROBE ))
   (via via30 16000 3000 (net PROBE ))
# Net PASS 
 (wire (path TOP 100  16400 1000 16400 5000)
    (net PASS ))
)
