do values.do
qa_test start
qpopup_form net_width
qa_test comp_test_file net_width_guivar.txt same.log
# The same form against expected values of which the test changed one.
qa_test start
qpopup_form net_width
qa_test comp_test_file changed_guivar.txt changed.log
# Without a form shown since the last comparison nothing was recorded.
qa_test comp_test_file changed_guivar.txt unrecorded.log
