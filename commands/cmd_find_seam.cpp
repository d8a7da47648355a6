/*
 * Forwards to the cmd_find_* calls so that callers can make, fill, test and read target states
 * through pointers alone. A state starts cleared on the heap, is filled from an object or a target
 * string, and ends in cmd_find_seam_free. The forwards add no checks of their own.
 */
#include "commands/cmd_find_seam.h"

#include "commands/cmd_find.h"

cmd_find_state *
cmd_find_seam_new()
{
	auto *fs = new cmd_find_state;
	cmd_find_clear_state(fs, 0);
	return fs;
}

void
cmd_find_seam_free(cmd_find_state *fs)
{
	// Only the state goes; the session, window and pane it points to are left alone. Null does
	// nothing.
	delete fs;
}

void
cmd_find_seam_clear(cmd_find_state *fs, int flags)
{
	cmd_find_clear_state(fs, flags);
}

void
cmd_find_seam_copy(cmd_find_state *dst, const cmd_find_state *src)
{
	cmd_find_copy_state(dst, src);
}

bool
cmd_find_seam_valid(cmd_find_state *fs)
{
	return cmd_find_valid_state(fs);
}

bool
cmd_find_seam_empty(cmd_find_state *fs)
{
	return cmd_find_empty_state(fs);
}

session *
cmd_find_seam_session(const cmd_find_state *fs)
{
	// Read as stored: a state kept across event-loop turns goes through cmd_find_seam_valid first.
	return fs->s;
}

window *
cmd_find_seam_window(const cmd_find_state *fs)
{
	return fs->w;
}

window_pane *
cmd_find_seam_pane(const cmd_find_state *fs)
{
	return fs->wp;
}

int
cmd_find_seam_from_client(cmd_find_state *fs, client *c, int flags)
{
	return cmd_find_from_client(fs, c, flags);
}

int
cmd_find_seam_from_nothing(cmd_find_state *fs, int flags)
{
	return cmd_find_from_nothing(fs, flags);
}

int
cmd_find_seam_from_session(cmd_find_state *fs, session *s, int flags)
{
	// This call returns nothing, so there is no failure to pass on and the result is a fixed 0.
	cmd_find_from_session(fs, s, flags);
	return 0;
}

int
cmd_find_seam_from_winlink(cmd_find_state *fs, winlink *wl, int flags)
{
	cmd_find_from_winlink(fs, wl, flags);
	return 0;
}

int
cmd_find_seam_from_session_window(cmd_find_state *fs, session *s,
    window *w, int flags)
{
	return cmd_find_from_session_window(fs, s, w, flags);
}

int
cmd_find_seam_from_window(cmd_find_state *fs, window *w, int flags)
{
	return cmd_find_from_window(fs, w, flags);
}

int
cmd_find_seam_from_pane(cmd_find_state *fs, window_pane *wp, int flags)
{
	return cmd_find_from_pane(fs, wp, flags);
}

int
cmd_find_seam_target(cmd_find_state *fs, cmdq_item *item, const char *target,
    cmd_find_type type, int flags)
{
	return cmd_find_target(fs, item, target, type, flags);
}

client *
cmd_find_seam_client(cmdq_item *item, const char *target, bool quiet)
{
	return cmd_find_client(item, target, quiet);
}
