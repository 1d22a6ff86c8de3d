# The points' types are their own: the copper area of net B, which takes
# the route type from its own record, is written as a point without one.
read wire probe.w
write wire (include testpoint) first.w
select all nets
delete testpoints
write wire (include testpoint) deleted.w
undo
write wire (include testpoint) undone.w
quit
