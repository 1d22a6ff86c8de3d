(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
   (wire (rect BOTTOM 16000 2000 17000 3000)
    (net VCC )
    (type protect)
   )
)
