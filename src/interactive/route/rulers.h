// Rulers: measuring lines a user places on the design view, horizontal,
// vertical or at 45 degrees between two clicked points.  They annotate the
// view while the program runs and are no design data; adding and deleting
// them is undoable, showing and hiding them is not.
#pragma once

// "edit_ruler_point1 x y": the first click of a ruler.
int edit_ruler_point1_command(const char* word);
// "ghost_ruler_point1 x y": the pointer before the first click.
int ghost_ruler_point1_command(const char* word);
// "ghost_ruler_add x y": the pointer after the first click.
int ghost_ruler_add_command(const char* word);
// "edit_ruler_add x1 y1 x2 y2".
int edit_ruler_add_command(const char* word);
// "edit_ruler_delete_all", "edit_ruler_delete_last".
int edit_ruler_delete_all_command(const char* word);
int edit_ruler_delete_last_command(const char* word);
// "edit_ruler_hide_all", "edit_ruler_show_all".
int edit_ruler_hide_all_command(const char* word);
int edit_ruler_show_all_command(const char* word);

// Enters the commands in the command table (a command family).
void install_ruler_commands();
