(wiring
 (resolution mil 10)
  (wire (path TOP 10 17000 11500 17000 13500) (net SIG1) (type normal))
  (wire (path TOP 10 18500 11500 18500 13500) (net SIG2) (type normal))
)
