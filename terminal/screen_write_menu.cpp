/*
 * Paints a menu over the screen in layers: the frame, the title on top of the frame's upper
 * border, then one row per item. Every step moves the cursor, so all positions come from the
 * corner saved at the start.
 */
#include "terminal/screen_write_menu.h"

#include "modes/menu.h"
#include "terminal/format_draw.h"

void
screen_write_menu(screen_write_ctx *ctx, menu *m, int choice)
{
	screen *s = ctx->s;
	u_int cx = s->cx, cy = s->cy;
	grid_cell gc = grid_default_cell;

	screen_write_box(ctx, m->width + 4, m->count + 2);
	screen_write_cursormove(ctx, (int)cx + 2, (int)cy, false);
	format_draw(ctx, &grid_default_cell, m->width, m->title, nullptr);

	for (u_int i = 0; i < m->count; i++) {
		const menu_line &line = m->items[i];
		if (!line.name.has_value()) {
			screen_write_cursormove(ctx, (int)cx, (int)(cy + 1 + i),
			    false);
			screen_write_hline(ctx, m->width + 4, true, true);
			continue;
		}
		std::string_view name = *line.name;
		gc = grid_default_cell;
		// A leading dash marks a dim item and is not shown. It is tested first, so such an item is
		// never highlighted, even when chosen.
		if (!name.empty() && name[0] == '-') {
			name.remove_prefix(1);
			gc.attr |= GRID_ATTR_DIM;
		} else if (choice >= 0 && (u_int)choice == i)
			gc.attr |= GRID_ATTR_REVERSE;

		screen_write_cursormove(ctx, (int)cx + 2, (int)(cy + 1 + i),
		    false);
		// Blanks first, so the highlight spans the full width behind a short name.
		for (u_int j = 0; j < m->width; j++)
			screen_write_putc(ctx, &gc, ' ');
		screen_write_cursormove(ctx, (int)cx + 2, (int)(cy + 1 + i),
		    false);
		format_draw(ctx, &gc, m->width, name, nullptr);
	}

	screen_write_cursormove(ctx, (int)cx, (int)cy, false);
}
