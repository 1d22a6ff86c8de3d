# A class, a net and a class pair named with blanks, as boards exported
# from other tools name them.  Run on a fresh load of this same design the
# rules file must read every name whole and set the rules it holds, not
# stop at its first command.
report rules given.rpt (pcb net class class_class)
write rules rules.rul
quit
