# A list field shows a GUI list: here a UI list of the do file's own rows.
create_uilist ul_nets (field (keyword net) (title Net) (type string))
add_uilist_item ul_nets (net GND)
add_uilist_item ul_nets (net VCC)
# Read quietly, a form with a list over it reports nothing, and the
# recorded test files hold the list's command.
qa_test generate_test_file start
qpopup_form pick_net
qa_test generate_test_file stop
