// Stand-ins until panes exist: no write context has a pane yet.
#include "terminal/screen_write_pane.h"

#include "server/log.h"

screen *
screen_write_pane_screen(window_pane *)
{
	fatalx("write context for a pane before panes exist");
}

void
screen_write_pane_describe(window_pane *, u_int *id, u_int *xoff,
    u_int *yoff)
{
	*id = *xoff = *yoff = 0;
}

void
screen_write_pane_cursor_moved(window_pane *)
{
}
