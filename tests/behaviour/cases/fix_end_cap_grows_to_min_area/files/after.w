(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net SMALL 
 (wire (path M2 40  2000 5000 5000 5000)
    (net SMALL ))
 (wire (path M2 40  5000 5000 8000 5000)
    (net SMALL ))
   (via VC (va_config 1 1 (cut_overhang M1 106 20 M2 20 20)) 5000 5000 (net SMALL ))
# Net LARGE 
 (wire (path M2 40  2000 8000 5000 8000)
    (net LARGE ))
 (wire (path M1 40  5000 8000 8000 8000)
    (net LARGE ))
   (via VC (va_config 1 1) 5000 8000 (net LARGE ))
)
