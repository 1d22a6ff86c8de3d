# Checked before any routing pass: the wires through the keepout and the
# wire keepout conflict with them; the wire through the via keepout does not.
check
