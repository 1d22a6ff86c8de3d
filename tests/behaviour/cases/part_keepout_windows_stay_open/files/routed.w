(wiring 
# Wiring file created by Kestrove V<version>
 (resolution mil 10)
# Net N 
 (wire (path TOP 100  26400 4500 25600 4500)
    (net N ))
# Net T1_in 
 (wire (path TOP 100  6000 5000 7000 5000)
    (net T1_in ))
# Net T1_ko 
 (wire (path TOP 100  11000 4000 11500 4000)
    (net T1_ko ))
# Net T1_out 
 (wire (path TOP 100  14000 10000 14500 10000)
    (net T1_out ))
# Net T2_in 
 (wire (path TOP 100  26000 5000 26000 6000)
    (net T2_in ))
# Net T2_ko 
 (wire (path TOP 100  27000 10000 27000 10500)
    (net T2_ko ))
# Net T2_out 
 (wire (path TOP 100  21000 13000 21000 13500)
    (net T2_out ))
# Net T3_in 
 (wire (path TOP 100  42000 5000 41000 5000)
    (net T3_in ))
# Net T3_ko 
 (wire (path TOP 100  37000 4000 36500 4000)
    (net T3_ko ))
# Net T3_out 
 (wire (path TOP 100  34000 10000 33500 10000)
    (net T3_out ))
# Net T4_in 
 (wire (path TOP 100  20000 22828 20707 23536)
    (net T4_in ))
# Net T4_ko 
 (wire (path TOP 100  24243 25657 24596 26010)
    (net T4_ko ))
# Net T4_out 
 (wire (path TOP 100  22121 32021 22475 32374)
    (net T4_out ))
# Net T5_in 
 (wire (path TOP 100  52000 37000 52000 38000)
    (net T5_in ))
# Net T5_ko 
 (wire (path TOP 100  51000 42000 51000 42500)
    (net T5_ko ))
# Net T5_out 
 (wire (path TOP 100  57000 45000 57000 45500)
    (net T5_out ))
# Net M1_in 
 (wire (path TOP 100  67000 13000 67000 12000)
    (net M1_in ))
# Net M1_ko 
 (wire (path TOP 100  66000 8000 66000 7500)
    (net M1_ko ))
# Net M1_out 
 (wire (path TOP 100  72000 5000 72000 4500)
    (net M1_out ))
)
