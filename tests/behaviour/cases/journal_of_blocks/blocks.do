setexpr n (2)
if (n > 1) then (
  testmessage oneCharString outer_then
  if (n > 5) (
    testmessage oneCharString inner_then
  ) else (
    testmessage oneCharString inner_else ; testmessage oneCharString second
    while (n > 0) (setexpr n (n - 1)
      testmessage oneCharString loop)
  )
  qif (1) (testmessage oneCharString quiet)
) else (
  testmessage oneCharString outer_else
) ; testmessage oneCharString after_semicolon
if (1) (testmessage oneCharString one_line) testmessage oneCharString same_line
testmessage oneCharString last
if (1) (
#ifdef WIN
  testmessage oneCharString inactive
#endif
  evaluate (1 +
     2)
  testmessage oneCharString \
joined ; if ('a b' == 'a b') (testmessage oneCharString "x)y")
)
setexpr n (0)
while (n < 2) (setexpr n (n + 1) ; if (n == 2) (
  testmessage oneCharString two
) else (testmessage oneCharString one))
