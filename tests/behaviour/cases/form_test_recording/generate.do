do values.do
qa_test generate_test_file start
qpopup_form net_width
