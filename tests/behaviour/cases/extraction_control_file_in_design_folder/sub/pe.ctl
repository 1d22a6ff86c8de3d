(parasitic_extraction
  (dynamic_library extract.so)
  (coefficient_data extract.dat)
  (layer_mapping (map_layer M1 1))
  (substrate 0)
  (accuracy 3)
  (coupling_gap 2.5)
)
