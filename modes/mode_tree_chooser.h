// What the choosers on the mode tree (buffer, client and tree modes) do the
// same way around it: reading their -F and command arguments, the first
// build and draw, finding their own entry for a menu's key, and ending or
// redrawing after a key.
#pragma once

#include "commands/key_code.h"

#include <string>

struct args;
struct mode_tree_data;
struct window_mode_entry;
struct window_pane;

// The format from -F and the command from the first argument, or the
// chooser's defaults where they are not given (a may be null).
void mode_tree_chooser_args(args *a, const char *default_format,
    const char *default_command, std::string *format, std::string *command);

// Zooms as -Z asks, then builds and draws the tree for the first time.
void mode_tree_chooser_show(mode_tree_data *mtd, args *a);

// The pane's current mode entry when it is the chooser holding modedata;
// null when another mode has taken its place since a menu opened.
window_mode_entry *mode_tree_chooser_entry(window_pane *wp, void *modedata);

// After a key: leaves the mode when finished, else redraws the tree.
void mode_tree_chooser_key_done(mode_tree_data *mtd, window_pane *wp,
    bool finished);
