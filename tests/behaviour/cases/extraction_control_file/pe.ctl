(parasitic_ex
  (dyn extract.so)
  (coef extract.dat)
  (lay (map M1 1) (map M2 0))
  (sub -1)
  (acc 0)
  (coup 2.5)
)
