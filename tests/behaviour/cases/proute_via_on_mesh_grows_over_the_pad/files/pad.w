(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VDD 
   (wire (rect M2 80 2850 5920 3150)
    (net VDD )
    (type protect)
   )
   (via VA (va_config 3 2) 3000 3000 (net VDD )
    (type protect))
)
