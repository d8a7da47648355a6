// The write context's editing operations: cursor movement, modes, region,
// inserting, deleting, clearing and scrolling. Those that send a command
// flush the changed text before it, so the terminal sees the same changes
// in the same order. The flush reads the grid, so an edit that moves cells
// flushes before it changes the grid; a clear may flush after, as whatever
// the flush sends where the clear falls is cleared again.
#include "terminal/screen_write.h"

#include "server/log.h"

void
screen_write_reset(screen_write_ctx *ctx)
{
	screen *s = ctx->s;

	// Tabs, region and mode are put back before the clear, and the cursor goes home last.
	screen_reset_tabs(s);
	screen_write_scrollregion(ctx, 0, screen_size_y(s) - 1);

	// Assigned rather than or-ed, so every mode but these two goes off, MODE_ORIGIN among them,
	// and later cursor moves count from the top of the screen again.
	s->mode = MODE_CURSOR | MODE_WRAP;

	screen_write_clearscreen(ctx, 8);
	screen_write_set_cursor(ctx, 0, 0);
}

// The mode is a bit mask, so one call may set several modes. Only the screen's state changes here;
// no command is sent.
void
screen_write_mode_set(screen_write_ctx *ctx, int mode)
{
	ctx->s->mode |= mode;
}

void
screen_write_mode_clear(screen_write_ctx *ctx, int mode)
{
	ctx->s->mode &= ~mode;
}

// A cursor at or below the region's top stops there; one already above it may go on to row 0. With
// the region starting at row 5, moving up 10 from row 8 is cut to 3 and ends on row 5, while from
// row 3 it ends on row 0.
void
screen_write_cursorup(screen_write_ctx *ctx, u_int ny)
{
	screen *s = ctx->s;
	u_int cx = s->cx, cy = s->cy;

	if (ny == 0)
		ny = 1;
	if (cy < s->rupper) {
		if (ny > cy)
			ny = cy;
	} else {
		if (ny > cy - s->rupper)
			ny = cy - s->rupper;
	}
	// In the pending-wrap column cx equals the width. A vertical move gives up the wrap and lands
	// in the last column, even when ny was cut to 0.
	if (cx == screen_size_x(s))
		cx--;

	screen_write_set_cursor(ctx, cx, cy - ny);
}

void
screen_write_cursordown(screen_write_ctx *ctx, u_int ny)
{
	screen *s = ctx->s;
	u_int cx = s->cx, cy = s->cy;

	if (ny == 0)
		ny = 1;
	// The mirror of moving up: a cursor already below the region is held by the last screen row,
	// any other by the region's bottom.
	if (cy > s->rlower) {
		if (ny > screen_size_y(s) - 1 - cy)
			ny = screen_size_y(s) - 1 - cy;
	} else {
		if (ny > s->rlower - cy)
			ny = s->rlower - cy;
	}
	// Leaving the pending-wrap column is a change in itself, so only a cursor elsewhere may skip
	// the call when there are no rows to move.
	if (cx == screen_size_x(s))
		cx--;
	else if (ny == 0)
		return;

	screen_write_set_cursor(ctx, cx, cy + ny);
}

void
screen_write_cursorright(screen_write_ctx *ctx, u_int nx)
{
	screen *s = ctx->s;
	u_int sx = screen_size_x(s), cx = s->cx;

	if (nx == 0)
		nx = 1;
	if (cx >= sx) {
		// From the pending-wrap column to the last column.
		screen_write_set_cursor(ctx, sx - 1, s->cy);
		return;
	}
	// cx is below sx here, so the subtraction cannot wrap around. With 80 columns and the cursor
	// at 75, a move of 10 becomes 4 and ends in column 79.
	if (nx > sx - 1 - cx)
		nx = sx - 1 - cx;
	if (nx == 0)
		return;

	screen_write_set_cursor(ctx, cx + nx, s->cy);
}

void
screen_write_cursorleft(screen_write_ctx *ctx, u_int nx)
{
	screen *s = ctx->s;
	u_int cx = s->cx;

	if (nx == 0)
		nx = 1;
	if (nx > cx)
		nx = cx;
	if (nx == 0)
		return;

	screen_write_set_cursor(ctx, cx - nx, s->cy);
}

void
screen_write_backspace(screen_write_ctx *ctx)
{
	screen *s = ctx->s;
	u_int cx = s->cx, cy = s->cy;

	if (cx == 0) {
		// Row 0 has no row above it on the screen. Without this return the index below would reach
		// into the history, whose lines come first in linedata.
		if (cy == 0)
			return;
		const grid_line *gl = &s->grid->linedata[s->grid->hsize + cy - 1];
		// Only a row that ran on into this one lets the cursor back over the join, to its last
		// column. After a plain line end the cursor stays in column 0.
		if (gl->flags & GRID_LINE_WRAPPED) {
			cy--;
			cx = screen_size_x(s) - 1;
		}
	} else
		cx--;

	screen_write_set_cursor(ctx, cx, cy);
}

void
screen_write_carriagereturn(screen_write_ctx *ctx)
{
	// A row of -1 leaves the cursor's row as it is.
	screen_write_set_cursor(ctx, 0, -1);
}

void
screen_write_cursormove(screen_write_ctx *ctx, int px, int py, bool origin)
{
	screen *s = ctx->s;

	// In origin mode rows count from the region's top and stop at its bottom. With region 5-10,
	// row 3 becomes 8, and row 7 is past the region's height and becomes 10.
	if (origin && py != -1 && (s->mode & MODE_ORIGIN)) {
		if ((u_int)py > s->rlower - s->rupper)
			py = s->rlower;
		else
			py += s->rupper;
	}

	// -1 means keep this coordinate, so it is tested first. The cast turns any other negative
	// value into a huge one, which ends at the last column or row like any value too large.
	if (px != -1 && (u_int)px > screen_size_x(s) - 1)
		px = screen_size_x(s) - 1;
	if (py != -1 && (u_int)py > screen_size_y(s) - 1)
		py = screen_size_y(s) - 1;

	screen_write_set_cursor(ctx, px, py);
}

void
screen_write_scrollregion(screen_write_ctx *ctx, u_int rupper, u_int rlower)
{
	screen *s = ctx->s;

	if (rupper > screen_size_y(s) - 1)
		rupper = screen_size_y(s) - 1;
	if (rlower > screen_size_y(s) - 1)
		rlower = screen_size_y(s) - 1;
	// A region needs at least two rows. The test comes after the limits, so on 24 rows a request
	// for 30-40 becomes 23-23 and is ignored, with cursor and region left alone.
	if (rupper >= rlower)
		return;

	// What was gathered so far was written under the old region, so it goes out before the bounds
	// change.
	screen_write_collect_flush(ctx, false);

	// The cursor goes home when the region changes.
	screen_write_set_cursor(ctx, 0, 0);

	s->rupper = rupper;
	s->rlower = rlower;
}

void
screen_write_alignmenttest(screen_write_ctx *ctx)
{
	screen *s = ctx->s;
	tty_ctx ttyctx;

	grid_cell gc = grid_default_cell;
	utf8_set(&gc.data, 'E');
	for (u_int yy = 0; yy < screen_size_y(s); yy++) {
		for (u_int xx = 0; xx < screen_size_x(s); xx++)
			grid_view_set_cell(s->grid, xx, yy, &gc);
	}

	// The region is set directly because screen_write_scrollregion would flush text that is
	// dropped below anyway.
	screen_write_set_cursor(ctx, 0, 0);
	s->rupper = 0;
	s->rlower = screen_size_y(s) - 1;

	// The whole screen is redrawn: pending changes and scrolls are moot.
	screen_write_initctx(ctx, &ttyctx);
	screen_write_collect_clear(ctx, 0, screen_size_y(s));
	screen_write_scroll_drop(ctx);
	screen_write_send(tty_cmd::alignmenttest, &ttyctx);
}

// An edit that starts or ends at column px of the cursor row clears whole
// any wide character that px would cut in two, as terminals do, rather
// than leave half a character.
void
screen_write_split_wide(screen *s, u_int px)
{
	grid *gd = s->grid;
	u_int py = s->cy;

	// Neither edge of the row can cut a character, and callers may pass px equal to the width.
	// Elsewhere a cut shows as padding at px: the character then starts further left.
	if (px == 0 || px >= screen_size_x(s) || !grid_view_is_padding(gd, px, py))
		return;

	u_int xx = px;
	bool padding;
	// Clears leftwards through the padding up to and including the cell that holds the character.
	// For a character in columns 4-5 and px 5, this clears column 4 and stops; the loop below
	// clears column 5 and stops at 6.
	do {
		xx--;
		padding = grid_view_is_padding(gd, xx, py);
		grid_view_set_cell(gd, xx, py, &grid_default_cell);
	} while (xx > 0 && padding);

	for (xx = px; xx < screen_size_x(s); xx++) {
		if (!grid_view_is_padding(gd, xx, py))
			break;
		grid_view_set_cell(gd, xx, py, &grid_default_cell);
	}
}

// Clears part of the cursor row.
static void
screen_write_clear_part(screen *s, u_int px, u_int nx, u_int bg)
{
	// Both ends are split before the clear, while the padding still shows where characters begin.
	// Clearing columns 5-7 with a wide character in 7-8 finds padding at 8 and blanks both;
	// clearing first would leave column 8 as padding with no character.
	screen_write_split_wide(s, px);
	screen_write_split_wide(s, px + nx);
	grid_view_clear(s->grid, px, s->cy, nx, 1, bg);
}

// Sends a character or line edit, after any changes still to be sent, with
// the cursor from before.
static void
screen_write_edit(screen_write_ctx *ctx, tty_ctx *ttyctx, tty_cmd cmd)
{
	screen_write_collect_flush(ctx, false);
	screen_write_send(cmd, ttyctx);
}

// Inserts, deletes or clears nx cells at the cursor (not at the pending-wrap
// column), nx limited to the cells up to the right edge.
static void
screen_write_characters(screen_write_ctx *ctx, tty_cmd cmd, u_int nx,
    u_int bg)
{
	screen *s = ctx->s;
	u_int sx = screen_size_x(s);
	tty_ctx ttyctx;

	if (nx == 0)
		nx = 1;
	// At the pending-wrap column no cell lies under the cursor, and the room computed next would
	// be 0.
	if (s->cx > sx - 1)
		return;
	if (nx > sx - s->cx)
		nx = sx - s->cx;

	if (cmd != tty_cmd::clearcharacter)
		screen_write_collect_flush(ctx, false);
	screen_write_initctx(ctx, &ttyctx);
	ttyctx.bg = bg;
	switch (cmd) {
	case tty_cmd::insertcharacter:
		screen_write_split_wide(s, s->cx);
		// Inserting pushes the last nx cells off the row, so the second cut is there and not
		// beside the cursor. With 80 columns and nx 3, columns 77-79 are lost, and a wide
		// character in 76-77 is blanked whole.
		screen_write_split_wide(s, sx - nx);
		grid_view_insert_cells(s->grid, s->cx, s->cy, nx, bg);
		break;
	case tty_cmd::deletecharacter:
		screen_write_split_wide(s, s->cx);
		// The first cell kept after the deletion moves to the cursor, so it must not be the
		// padding of a deleted character.
		screen_write_split_wide(s, s->cx + nx);
		grid_view_delete_cells(s->grid, s->cx, s->cy, nx, bg);
		break;
	default:
		screen_write_clear_part(s, s->cx, nx, bg);
		break;
	}
	// The limited count is sent, not the one asked for, so the terminal edits as many cells as the
	// grid did.
	ttyctx.num = nx;
	screen_write_edit(ctx, &ttyctx, cmd);
}

void
screen_write_insertcharacter(screen_write_ctx *ctx, u_int nx, u_int bg)
{
	screen_write_characters(ctx, tty_cmd::insertcharacter, nx, bg);
}

void
screen_write_deletecharacter(screen_write_ctx *ctx, u_int nx, u_int bg)
{
	screen_write_characters(ctx, tty_cmd::deletecharacter, nx, bg);
}

void
screen_write_clearcharacter(screen_write_ctx *ctx, u_int nx, u_int bg)
{
	screen_write_characters(ctx, tty_cmd::clearcharacter, nx, bg);
}

// Inserts or deletes ny lines at the cursor: within the scroll region when
// the cursor is inside it (ny limited to its bottom), else down to the
// bottom of the screen.
static void
screen_write_lines(screen_write_ctx *ctx, tty_cmd cmd, u_int ny, u_int bg)
{
	screen *s = ctx->s;
	grid *gd = s->grid;
	tty_ctx ttyctx;

	if (ny == 0)
		ny = 1;

	// With region 5-20 and the cursor on row 18 the limit is 21 - 18 = 3 lines. With the cursor on
	// row 22 of 24, outside the region, it is 2.
	bool outside = s->cy < s->rupper || s->cy > s->rlower;
	u_int limit = outside ? screen_size_y(s) - s->cy : s->rlower + 1 - s->cy;
	if (ny > limit)
		ny = limit;
	if (ny == 0)
		return;

	screen_write_collect_flush(ctx, false);
	screen_write_initctx(ctx, &ttyctx);
	ttyctx.bg = bg;
	if (cmd == tty_cmd::insertline) {
		if (outside)
			grid_view_insert_lines(gd, s->cy, ny, bg);
		else
			grid_view_insert_lines_region(gd, s->rlower, s->cy, ny, bg);
	} else {
		if (outside)
			grid_view_delete_lines(gd, s->cy, ny, bg);
		else
			grid_view_delete_lines_region(gd, s->rlower, s->cy, ny, bg);
	}
	ttyctx.num = ny;
	screen_write_edit(ctx, &ttyctx, cmd);
}

void
screen_write_insertline(screen_write_ctx *ctx, u_int ny, u_int bg)
{
	screen_write_lines(ctx, tty_cmd::insertline, ny, bg);
}

void
screen_write_deleteline(screen_write_ctx *ctx, u_int ny, u_int bg)
{
	screen_write_lines(ctx, tty_cmd::deleteline, ny, bg);
}

void
screen_write_clearline(screen_write_ctx *ctx, u_int bg)
{
	screen *s = ctx->s;
	tty_ctx ttyctx;

	const grid_line *gl = &s->grid->linedata[s->grid->hsize + s->cy];
	// A row with no stored cells already looks blank in the default colour. Any other background
	// still has to be painted.
	if (gl->cellsize() == 0 && colour_is_default(bg))
		return;

	screen_write_initctx(ctx, &ttyctx);
	ttyctx.bg = bg;
	grid_view_clear(s->grid, 0, s->cy, screen_size_x(s), 1, bg);
	// The clear covers the whole row, so its gathered text is dropped before screen_write_edit
	// flushes the rest.
	screen_write_collect_clear(ctx, s->cy, 1);
	screen_write_edit(ctx, &ttyctx, tty_cmd::clearline);
}

void
screen_write_clearendofline(screen_write_ctx *ctx, u_int bg)
{
	screen *s = ctx->s;
	u_int sx = screen_size_x(s);
	tty_ctx ttyctx;

	const grid_line *gl = &s->grid->linedata[s->grid->hsize + s->cy];
	// Cells from cellsize on are not stored and look blank. With 10 stored cells and the cursor in
	// column 10, a default-coloured clear has nothing to do.
	if (s->cx > sx - 1 || (s->cx >= gl->cellsize() && colour_is_default(bg)))
		return;

	screen_write_initctx(ctx, &ttyctx);
	ttyctx.bg = bg;
	screen_write_clear_part(s, s->cx, sx - s->cx, bg);
	// Only from column 0 is the whole row cleared. Otherwise text gathered left of the cursor must
	// survive and be flushed.
	if (s->cx == 0)
		screen_write_collect_clear(ctx, s->cy, 1);
	screen_write_edit(ctx, &ttyctx, tty_cmd::clearendofline);
}

void
screen_write_clearstartofline(screen_write_ctx *ctx, u_int bg)
{
	screen *s = ctx->s;
	u_int sx = screen_size_x(s);
	tty_ctx ttyctx;

	screen_write_initctx(ctx, &ttyctx);
	ttyctx.bg = bg;
	// The cell under the cursor is cleared too, hence cx + 1 below: column 4 clears five cells. At
	// the pending-wrap column that sum would pass the end of the row, so the full row is cleared
	// instead.
	if (s->cx > sx - 1) {
		grid_view_clear(s->grid, 0, s->cy, sx, 1, bg);
		screen_write_collect_clear(ctx, s->cy, 1);
	} else
		screen_write_clear_part(s, 0, s->cx + 1, bg);
	screen_write_edit(ctx, &ttyctx, tty_cmd::clearstartofline);
}

void
screen_write_reverseindex(screen_write_ctx *ctx, u_int bg)
{
	screen *s = ctx->s;
	tty_ctx ttyctx;

	screen_write_collect_flush(ctx, false);
	screen_write_initctx(ctx, &ttyctx);
	ttyctx.bg = bg;
	// On the region's top row the contents move down and the cursor stays. On any other row only
	// the cursor moves, and row 0, when outside the region, holds it.
	if (s->cy == s->rupper)
		grid_view_scroll_region_down(s->grid, s->rupper, s->rlower, bg);
	else if (s->cy > 0)
		screen_write_set_cursor(ctx, -1, s->cy - 1);
	screen_write_edit(ctx, &ttyctx, tty_cmd::reverseindex);
}

void
screen_write_linefeed(screen_write_ctx *ctx, bool wrapped, u_int bg)
{
	screen *s = ctx->s;
	grid *gd = s->grid;

	// The flag belongs to the row being left and tells screen_write_backspace whether it may step
	// back over the join. It is set before the scroll below, which moves the row.
	grid_line *gl = &gd->linedata[gd->hsize + s->cy];
	if (wrapped)
		gl->flags |= GRID_LINE_WRAPPED;
	else
		gl->flags &= ~GRID_LINE_WRAPPED;

	if (log_enabled())
		log_debug("%s: at %u,%u (region %u-%u)", __func__, s->cx, s->cy,
		    s->rupper, s->rlower);

	// The context keeps one background for the scrolls it has gathered, so a different one is
	// dealt with before the next scroll joins them.
	if (bg != ctx->bg)
		screen_write_scroll_bg(ctx, bg);

	// Only the region's bottom row scrolls. A cursor below the region moves down until the last
	// screen row and then stays there without scrolling.
	if (s->cy == s->rlower) {
		grid_view_scroll_region_up(gd, s->rupper, s->rlower, bg);
		screen_write_collect_scroll(ctx);
		ctx->scrolled++;
	} else if (s->cy < screen_size_y(s) - 1)
		screen_write_set_cursor(ctx, -1, s->cy + 1);
}

void
screen_write_scrollup(screen_write_ctx *ctx, u_int lines, u_int bg)
{
	screen *s = ctx->s;

	if (lines == 0)
		lines = 1;
	else if (lines > s->rlower - s->rupper + 1)
		lines = s->rlower - s->rupper + 1;

	if (bg != ctx->bg)
		screen_write_scroll_bg(ctx, bg);

	// Each one-line scroll of the grid is paired with one call that records it, so the gathered
	// changes keep step with the rows. Nothing is sent here, unlike scrolling down.
	for (u_int i = 0; i < lines; i++) {
		grid_view_scroll_region_up(s->grid, s->rupper, s->rlower, bg);
		screen_write_collect_scroll(ctx);
	}
	ctx->scrolled += lines;
}

void
screen_write_scrolldown(screen_write_ctx *ctx, u_int lines, u_int bg)
{
	screen *s = ctx->s;
	tty_ctx ttyctx;

	screen_write_collect_flush(ctx, false);
	screen_write_initctx(ctx, &ttyctx);
	ttyctx.bg = bg;

	// The count is held to the region's height: region 5-20 scrolls by 16 lines at most, which
	// already empties it.
	if (lines == 0)
		lines = 1;
	else if (lines > s->rlower - s->rupper + 1)
		lines = s->rlower - s->rupper + 1;

	for (u_int i = 0; i < lines; i++)
		grid_view_scroll_region_down(s->grid, s->rupper, s->rlower, bg);

	ttyctx.num = lines;
	screen_write_edit(ctx, &ttyctx, tty_cmd::scrolldown);
}

void
screen_write_clearendofscreen(screen_write_ctx *ctx, u_int bg)
{
	screen *s = ctx->s;
	grid *gd = s->grid;
	u_int sx = screen_size_x(s), sy = screen_size_y(s);
	tty_ctx ttyctx;

	screen_write_initctx(ctx, &ttyctx);
	ttyctx.bg = bg;

	// At the top left the screen goes into history rather than away.
	if (s->cx == 0 && s->cy == 0 && (gd->flags & GRID_HISTORY))
		grid_view_clear_history(gd, bg);
	else {
		// At the pending-wrap column nothing is left to clear on the cursor's row, only the rows
		// below.
		if (s->cx <= sx - 1)
			screen_write_clear_part(s, s->cx, sx - s->cx, bg);
		grid_view_clear(gd, 0, s->cy + 1, sx, sy - (s->cy + 1), bg);
	}

	// The cursor's own row is left out, since text gathered left of the cursor may still have to
	// be sent.
	screen_write_collect_clear(ctx, s->cy + 1, sy - (s->cy + 1));
	screen_write_edit(ctx, &ttyctx, tty_cmd::clearendofscreen);
}

void
screen_write_clearstartofscreen(screen_write_ctx *ctx, u_int bg)
{
	screen *s = ctx->s;
	u_int sx = screen_size_x(s);
	tty_ctx ttyctx;

	screen_write_initctx(ctx, &ttyctx);
	ttyctx.bg = bg;

	if (s->cy > 0)
		grid_view_clear(s->grid, 0, 0, sx, s->cy, bg);
	if (s->cx > sx - 1)
		grid_view_clear(s->grid, 0, s->cy, sx, 1, bg);
	else
		screen_write_clear_part(s, 0, s->cx + 1, bg);

	// Stops above the cursor's row, whose text right of the cursor is not cleared and may still be
	// waiting.
	screen_write_collect_clear(ctx, 0, s->cy);
	screen_write_edit(ctx, &ttyctx, tty_cmd::clearstartofscreen);
}

void
screen_write_clearscreen(screen_write_ctx *ctx, u_int bg)
{
	screen *s = ctx->s;
	u_int sx = screen_size_x(s), sy = screen_size_y(s);
	tty_ctx ttyctx;

	screen_write_initctx(ctx, &ttyctx);
	ttyctx.bg = bg;

	if (s->grid->flags & GRID_HISTORY)
		grid_view_clear_history(s->grid, bg);
	else
		grid_view_clear(s->grid, 0, 0, sx, sy, bg);

	// Everything is cleared: pending changes and scrolls are moot.
	screen_write_collect_clear(ctx, 0, sy);
	screen_write_scroll_drop(ctx);
	screen_write_send(tty_cmd::clearscreen, &ttyctx);
}

// Changes the grid only; the visible rows stay and no command is sent.
void
screen_write_clearhistory(screen_write_ctx *ctx)
{
	grid_clear_history(ctx->s->grid);
}

void
screen_write_setselection(screen_write_ctx *ctx, const u_char *text,
    u_int len)
{
	tty_ctx ttyctx;

	screen_write_initctx(ctx, &ttyctx);
	// Only the pointer is stored, so the text must stay valid until the send returns; its length
	// travels in num.
	ttyctx.ptr = text;
	ttyctx.num = len;
	screen_write_send(tty_cmd::setselection, &ttyctx);
}

void
screen_write_rawstring(screen_write_ctx *ctx, const u_char *text, u_int len)
{
	tty_ctx ttyctx;

	// Like the selection, this neither flushes gathered text first nor records anything in the
	// grid.
	screen_write_initctx(ctx, &ttyctx);
	ttyctx.ptr = text;
	ttyctx.num = len;
	screen_write_send(tty_cmd::rawstring, &ttyctx);
}
