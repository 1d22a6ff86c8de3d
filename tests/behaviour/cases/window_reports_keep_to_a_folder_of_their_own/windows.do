# A report window and the script file write into a folder the run makes for
# itself in the temporary folder (here the case's own): the user's files of
# the same names there stay as they were, and nothing is left when it ends.
rule net PWR (irdrop 0.5)
report irdrop window
report status window
report *undo
create
append # a line of the script file
close
quit
