// The current build draws nothing beyond the panes and their borders: its
// pane numbers are an overlay of their own.
#include "terminal/screen_redraw.h"

void
screen_redraw_draw_window_size(screen_redraw_ctx *)
{
}

void
screen_redraw_draw_pane_number(screen_redraw_ctx *, window_pane *)
{
}
