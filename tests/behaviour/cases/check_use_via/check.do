# The two vias of a padstack the net's use_via rule leaves out are marked;
# those of the padstack it names are not.
check (type use_via)
quit
