read wires routed.w
report selected_objects nothing.rpt
select net D+
select component J2
report selected_objects WINDOW
report selected_objects
report *selected state.rpt
report *modified modified.rpt
report *undo
report invocation invocation.rpt
report invocation
report file board.dsn window
report design
report README
