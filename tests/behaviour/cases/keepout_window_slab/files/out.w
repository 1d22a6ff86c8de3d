(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net ACROSS 
 (wire (path TOP 100  4000 3000 4000 6809 16000 6809
     16000 3000)
    (net ACROSS ))
# Net THROUGH_WINDOW 
 (wire (path TOP 100  16000 8000 4000 8000)
    (net THROUGH_WINDOW ))
)
