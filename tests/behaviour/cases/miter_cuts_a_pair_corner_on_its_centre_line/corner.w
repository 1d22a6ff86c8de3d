(wiring
 (resolution mil 10)
 (wire (path TOP 80  9840 2000 9840 10160 20000 10160) (net P1))
 (wire (path TOP 80  10160 2000 10160 9840 20000 9840) (net N1))
 (wire (path TOP 80  28840 2000 28840 9840 21000 9840) (net P2))
 (wire (path TOP 80  21000 10160 29160 10160 29160 2000) (net N2))
)
