# U is a device (four pins), C and D its decoupling capacitors, Q a large
# part of two pins: no device.  GND keeps pin, capacitor, via; VCC pin,
# via, capacitor.  Out of order: U-1, fed from its capacitor's pad and
# from a via of its own as well; U-3 and U-4, sharing a via that no
# capacitor is wired to.  In order: C-1 and D-2, each ending on a via
# (a capacitor in this order may share one); U-2 and D-1, sharing a via;
# C-2 on a via of its own.  Q-1 shares its via with a wire that leads
# nowhere, but Q is no device.  The report follows the nets' rules, not
# the fanout's "fan_power_order" setting.
read wires wires.w
report power_fanout_order_violations order.rpt
highlight power_fanout_order_violations
set fan_power_order 0
report power_fanout_order_violations setting_off.rpt
quit
