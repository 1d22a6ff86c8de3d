shrink_wire (net NOSUCH GND); write wire from_do.w
write wire before_comment.w; # a comment runs to the end of its line; write wire after_comment.w
