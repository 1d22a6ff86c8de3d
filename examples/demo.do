# The bundled example: what the program does so far with a design.
testmessage showCurrTime example_run
unit mm
testmessage oneCharString units_set_to_mm
quit
