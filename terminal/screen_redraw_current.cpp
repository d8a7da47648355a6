// The current build draws nothing beyond the panes and their borders (its
// pane numbers are an overlay of their own), and writes pane status lines
// with format drawing.
#include "terminal/screen_redraw.h"

#include "terminal/format_draw.h"

void
screen_redraw_draw_window_size(screen_redraw_ctx *)
{
}

void
screen_redraw_draw_pane_number(screen_redraw_ctx *, window_pane *)
{
}

void
screen_redraw_draw_pane_status_text(screen_write_ctx *ctx,
    const grid_cell *gc, u_int width, const std::string &text)
{
	format_draw(ctx, gc, width, text, nullptr);
}
