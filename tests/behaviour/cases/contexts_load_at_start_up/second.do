drevo_cmd printf("%L %L\n" isCallable('kvShout) getd('kvShout))
drevo_cmd printf("%s\n" kvShout("board"))
drevo_cmd printf("%L %L %L\n" getLoadFile('kvGreet) == strcat(qvdGetInstPath("local/src/kvUser") "/greet.il") getLoadLine('kvGreet) getLoadByte('kvGreet))
