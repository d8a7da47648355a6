#include "commands/cmd_find_seam.h"

#include "commands/cmd_queue.h"

// Stands in for the real state until target resolution lands.
struct cmd_find_state {
	int flags = 0;
	int idx = -1;
};

cmd_find_state *
cmd_find_seam_new()
{
	return new cmd_find_state;
}

void
cmd_find_seam_free(cmd_find_state *fs)
{
	delete fs;
}

void
cmd_find_seam_clear(cmd_find_state *fs, int flags)
{
	*fs = cmd_find_state();
	fs->flags = flags;
}

void
cmd_find_seam_copy(cmd_find_state *dst, const cmd_find_state *src)
{
	dst->idx = src->idx;
}

bool
cmd_find_seam_valid(cmd_find_state *)
{
	return false;
}

bool
cmd_find_seam_empty(cmd_find_state *)
{
	return true;
}

session *
cmd_find_seam_session(const cmd_find_state *)
{
	return nullptr;
}

window *
cmd_find_seam_window(const cmd_find_state *)
{
	return nullptr;
}

window_pane *
cmd_find_seam_pane(const cmd_find_state *)
{
	return nullptr;
}

int
cmd_find_seam_from_client(cmd_find_state *fs, client *, int flags)
{
	cmd_find_seam_clear(fs, flags);
	return -1;
}

int
cmd_find_seam_from_nothing(cmd_find_state *fs, int flags)
{
	cmd_find_seam_clear(fs, flags);
	return -1;
}

int
cmd_find_seam_from_session(cmd_find_state *fs, session *, int flags)
{
	cmd_find_seam_clear(fs, flags);
	return -1;
}

int
cmd_find_seam_from_winlink(cmd_find_state *fs, winlink *, int flags)
{
	cmd_find_seam_clear(fs, flags);
	return -1;
}

int
cmd_find_seam_from_session_window(cmd_find_state *fs, session *, window *,
    int flags)
{
	cmd_find_seam_clear(fs, flags);
	return -1;
}

int
cmd_find_seam_from_window(cmd_find_state *fs, window *, int flags)
{
	cmd_find_seam_clear(fs, flags);
	return -1;
}

int
cmd_find_seam_from_pane(cmd_find_state *fs, window_pane *, int flags)
{
	cmd_find_seam_clear(fs, flags);
	return -1;
}

int
cmd_find_seam_target(cmd_find_state *fs, cmdq_item *item, const char *target,
    cmd_find_type type, int flags)
{
	// With nothing to find, a named target never resolves; the current
	// one is empty.
	cmd_find_seam_clear(fs, flags);
	if (target == nullptr || (flags & CMD_FIND_CANFAIL))
		return 0;
	if (~flags & CMD_FIND_QUIET) {
		const char *what = type == CMD_FIND_SESSION ? "session" :
		    type == CMD_FIND_WINDOW ? "window" : "pane";
		cmdq_error(item, "can't find %s: %s", what, target);
	}
	return -1;
}

client *
cmd_find_seam_client(cmdq_item *item, const char *target, bool quiet)
{
	if (!quiet) {
		if (target != nullptr)
			cmdq_error(item, "can't find client: %s", target);
		else
			cmdq_error(item, "no current client");
	}
	return nullptr;
}
