(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net A 
 (wire (path TOP 100  500 1000 2600 1000 3722 2122
     3244 2600 3800 3156 4278 2678 4600 3000
     8000 3000)
    (net A ))
)
