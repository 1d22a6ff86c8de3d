(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net TURN 
 (wire (path M2 40  2000 5000 5000 5000)
    (net TURN ))
 (wire (path M1 40  5000 5000 5000 2000)
    (net TURN ))
   (via VA (va_config 1 1) 5000 5000 (net TURN ))
# Net WIDE 
 (wire (path M2 40  2000 8000 5000 8000)
    (net WIDE ))
 (wire (path M1 40  5000 8000 8000 8000)
    (net WIDE ))
   (via VB (va_config 1 2 (cut_overhang M1 60 20 M2 60 20)) 5000 8000 (net WIDE ))
# Net BESIDE 
 (wire (path M1 40  3000 5100 7000 5100)
    (net BESIDE ))
)
