# Every component with an outline becomes a block of the chip; the
# connector has none and is left out, so its nets keep the pins of the
# other two.  The rule keeps the word it was set under.
via_on_pin on
write dummy_ic chip.dsn (changed_only)
quit
