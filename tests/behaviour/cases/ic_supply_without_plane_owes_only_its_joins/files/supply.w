(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net G 
 (wire (path M1 100  5000 7000 14850 7000)
    (net G ))
   (via poly_ct 5000 7000 (net G ))
# Net VSS 
 (wire (path M1 400  3000 13000 5000 13000)
    (net VSS )
    (type protect))
 (wire (path M1 400  5000 13000 15000 13000)
    (net VSS )
    (type protect))
 (wire (path M2 100  5200 12800 5200 10000 15000 10000)
    (net VSS ))
 (wire (path POLY 1  5000 13000 5000 12800 5200 12800)
    (net VSS ))
   (via m1m2 15000 10000 (net VSS ))
   (via m1m2 5200 12800 (net VSS ))
)
