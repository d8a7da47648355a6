/*
 * Steps shared by the modes built on the mode tree: choosing format and command, the first
 * display, finding the pane's entry, and leaving or redrawing after a key.
 */
#include "modes/mode_tree_chooser.h"

#include "commands/args.h"
#include "modes/mode_tree.h"
#include "server/window_pane.h"

void
mode_tree_chooser_args(args *a, const char *default_format,
    const char *default_command, std::string *format, std::string *command)
{
	const char *f = a != nullptr ? args_get(a, 'F') : nullptr;
	*format = f != nullptr ? f : default_format;
	if (a != nullptr && !a->argv.empty())
		*command = a->argv[0];
	else
		*command = default_command;
}

void
mode_tree_chooser_show(mode_tree_data *mtd, args *a)
{
	mode_tree_zoom(mtd, a);
	mode_tree_build(mtd);
	mode_tree_draw(mtd);
}

window_mode_entry *
mode_tree_chooser_entry(window_pane *wp, void *modedata)
{
	if (wp->modes.empty())
		return nullptr;
	window_mode_entry *wme = wp->modes.front().get();
	// Only the front mode counts, so data of a mode lying beneath another gives nullptr, just as a
	// pane without modes does.
	if (wme->data != modedata)
		return nullptr;
	return wme;
}

void
mode_tree_chooser_key_done(mode_tree_data *mtd, window_pane *wp,
    bool finished)
{
	if (finished)
		window_pane_reset_mode(wp);
	else {
		mode_tree_draw(mtd);
		wp->flags |= PANE_REDRAW;
	}
}
