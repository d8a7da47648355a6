// What the choosers on the mode tree (buffer, client and tree modes) do the
// same way around it: reading their -F and command arguments, the first
// build and draw, finding their own entry for a menu's key, and ending or
// redrawing after a key.
#pragma once

#include "commands/key_code.h"
#include "modes/mode_tree.h"
#include "server/window_pane.h"

#include <string>

struct args;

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

// The free and resize of a chooser whose mode data T keeps its tree in
// `data`; free suits one whose data owns nothing more than its members.
template <typename T>
void
mode_tree_chooser_free(window_mode_entry *wme)
{
	auto *data = static_cast<T *>(wme->data);
	if (data == nullptr)
		return;
	mode_tree_free(data->data);
	delete data;
	wme->data = nullptr;
}

template <typename T>
void
mode_tree_chooser_resize(window_mode_entry *wme, u_int sx, u_int sy)
{
	mode_tree_resize(static_cast<T *>(wme->data)->data, sx, sy);
}
