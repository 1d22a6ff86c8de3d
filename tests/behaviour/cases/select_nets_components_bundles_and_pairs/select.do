# P and N form the bundle PN, A and B a pair; LONE is routed longer than
# its length rule; SOLO has a polygon wire on its one pin.  Each report
# lists what the form before it selected.
select bundles PN
report selected_objects bundle.rpt
unselect bundles PN
select bundles NOSUCH
select all bundles
unselect all bundles
select all pairs
report selected_objects pairs.rpt
unselect all pairs
# A bundle's net brings the whole bundle, and unselecting it takes the
# whole bundle away again.
select net P
report selected_objects bundle_net.rpt
unselect net P
report selected_objects bundle_net_unselected.rpt
select net
select net NOSUCH L*
unselect all nets
select component J1 (type net)
report selected_objects component_nets.rpt
select component J1 toggle
unselect all nets
select component NOSUCH
select all components (side back)
report selected_objects back_side.rpt
unselect all components
select all unroutes
report selected_objects unroutes.rpt
unselect all unroutes
select all routing
unselect all routing
select all objects
unselect all objects
select all length_error
check
select all length_error
report selected_objects length_error.rpt
unselect all length_error
select all poly_wires
unselect all poly_wires
delete selected poly_wires
write wire polygon_kept.w
select all poly_wires
delete selected poly_wires
write wire polygon_deleted.w
quit
