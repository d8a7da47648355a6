#include "server/server_seams.h"

#include "server/names.h"
#include "server/server_client.h"
#include "server/window.h"
#include "server/window_pane.h"

#include <unistd.h>

// ---- Client terminals: the descriptor is kept on the client ----

bool
server_seam_tty_init(client *, int fd, const char *)
{
	// Standard input that is not a terminal gives the client none.
	return isatty(fd);
}

void
server_seam_tty_resize(client *)
{
}

int
server_seam_tty_open(client *, std::string *)
{
	return 0;
}

void
server_seam_tty_start(client *)
{
}

void
server_seam_tty_stop(client *)
{
}

void
server_seam_tty_close(client *c)
{
	if (c->fd != -1) {
		close(c->fd);
		c->fd = -1;
	}
}

void
server_seam_tty_free(client *c)
{
	server_seam_tty_close(c);
}

void
server_seam_tty_lock_screen(client *)
{
}

void
server_seam_tty_create_log()
{
}

void
server_seam_status_init(client *)
{
}

void
server_seam_status_free(client *)
{
}

void
server_seam_status_clear(client *)
{
}

void
server_seam_clear_overlay(client *)
{
}

void
server_seam_prompt_save_history()
{
}

void
server_seam_loop_client(client *)
{
}

void
server_seam_loop_windows()
{
	for (const auto &[id, w] : windows) {
		// Until the client loop settles size changes with its timer, a
		// pane's program learns a new size on the next pass.
		for (window_pane *wp : w->panes) {
			if (wp->fd == -1 || (~wp->flags & PANE_RESIZE))
				continue;
			window_pane_send_resize(wp, 0);
			wp->flags &= ~(PANE_RESIZE | PANE_RESIZED);
		}
		check_window_name(w);
	}
}

// ---- Control mode: none yet ----

void
server_seam_control_start(client *)
{
}
