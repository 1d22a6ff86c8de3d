(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net VCC 
 (wire (path TOP 100  2000 7000 2530 6470 4220 6470)
    (net VCC ))
 (wire (path TOP 100  14500 8250 13602 8250 13290 7938
     13290 7720 12040 6470 4780 6470)
    (net VCC ))
 (wire (path TOP 100  4600 6470 4780 6470)
    (net VCC ))
 (wire (path TOP 100  4600 5000 4600 6290)
    (net VCC ))
 (wire (path TOP 100  4600 6290 4600 6470)
    (net VCC ))
 (wire (path TOP 100  4220 6470 4600 6470)
    (net VCC ))
# Net GND 
 (wire (path TOP 100  4570 10199 4570 8610)
    (net GND ))
 (wire (path TOP 100  5000 10400 5000 10199 4570 10199)
    (net GND ))
 (wire (path TOP 100  4570 8000 4570 7820)
    (net GND ))
 (wire (path TOP 100  2000 8000 3670 8000)
    (net GND ))
 (wire (path TOP 100  4390 8000 4570 8000)
    (net GND ))
 (wire (path TOP 100  4570 7570 4570 7375 5195 6750
     11500 6750)
    (net GND ))
 (wire (path TOP 100  4570 7820 4570 7570)
    (net GND ))
 (wire (path TOP 100  4570 8180 4570 8000)
    (net GND ))
 (wire (path TOP 100  4570 8430 4570 8180)
    (net GND ))
 (wire (path TOP 100  4210 8000 4390 8000)
    (net GND ))
 (wire (path TOP 100  4030 8000 4210 8000)
    (net GND ))
 (wire (path TOP 100  4570 8610 4570 8430)
    (net GND ))
 (wire (path TOP 100  3850 8000 4030 8000)
    (net GND ))
 (wire (path TOP 100  3670 8000 3850 8000)
    (net GND ))
# Net SIG1 
 (wire (path TOP 100  11500 7750 12390 7750 13320 8680
     14898 8680 15210 8368 15210 6250 13960 5000
     5400 5000)
    (net SIG1 ))
# Net SIG2 
 (wire (path TOP 100  11500 7250 6250 7250 5000 8500
     5000 9600)
    (net SIG2 ))
)
