unit mil
stop pass
unit inch
