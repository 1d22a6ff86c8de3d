route 1
delete net N1
