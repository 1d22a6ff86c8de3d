; Greetings of the site's context.

procedure(kvGreet(who)
  sprintf(nil "hello %s" who))

procedure(kvShout(who)
  upperCase(kvGreet(who)))
