// The command "forget": classes, layer sets, groups, group sets and bundles
// dissolved, the rules and order of nets dropped, design-wide rule tables
// cleared, and the property forms.
#pragma once

int cmd_forget();
