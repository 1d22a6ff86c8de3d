report net CLK daisy.rpt
report net DATA_BUS_SIGNAL_LONG_1 layers.rpt length_per_layer
report net DATA_BUS_SIGNAL_LONG_1 length_per_layer
report net DATA_BUS_SIGNAL_LONG_1 plain.rpt something
unit inch
report net SPARE inch.rpt
report net
