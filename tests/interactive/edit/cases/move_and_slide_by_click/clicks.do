write wire original.w
write placement original.pl
mode slide
edit_click 800 600
edit_click 900 600
undo
write wire slide_undone.w
edit_click 900 600
write wire slid.w
edit_enable_slide off
edit_click 1450 675
edit_click 1450 575
write placement dropped.pl
undo
write placement drop_undone.pl
edit_click 1450 625
write placement dropped_again.pl
