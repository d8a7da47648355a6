// Printing: ASCII text through the character sets, UTF-8 characters, and
// the C0 control characters.
#include "terminal/input.h"

#include "server/log.h"
#include "terminal/input_pane.h"

#include <algorithm>

// Which set is in use: 1 for the line-drawing set.
static int
input_current_set(const input_ctx *ictx)
{
	return ictx->cell.set == 0 ? ictx->cell.g0set : ictx->cell.g1set;
}

int
input_print(input_ctx *ictx)
{
	// A UTF-8 character cannot continue past printable ASCII.
	ictx->utf8started = 0;

	grid_cell *gc = &ictx->cell.cell;
	if (input_current_set(ictx) == 1)
		gc->attr |= GRID_ATTR_CHARSET;
	else
		gc->attr &= ~GRID_ATTR_CHARSET;

	utf8_set(&gc->data, ictx->ch);
	screen_write_collect_add(&ictx->ctx, gc);
	ictx->last = ictx->ch;

	gc->attr &= ~GRID_ATTR_CHARSET;
	return 0;
}

// Text in the line-drawing set goes a character at a time. (Out of line,
// so that plain text does not pay for its loop.)
static __attribute__((noinline)) void
input_print_charset(input_ctx *ictx, const u_char *text, size_t len)
{
	for (size_t i = 0; i < len; i++) {
		ictx->ch = text[i];
		input_print(ictx);
	}
}

void
input_print_text(input_ctx *ictx, const u_char *text, size_t len)
{
	if (input_current_set(ictx) == 1) {
		input_print_charset(ictx, text, len);
		return;
	}

	// (The last byte is read before the call: little is kept across it.
	// The text's bytes are its characters: the cell's own is set after.)
	u_char last = text[len - 1];
	ictx->utf8started = 0;
	grid_cell *gc = &ictx->cell.cell;
	gc->attr &= ~GRID_ATTR_CHARSET;
	screen_write_collect_text(&ictx->ctx, gc, text, len);
	utf8_set(&gc->data, last);
	ictx->ch = ictx->last = last;
}

void
input_utf8_done(input_ctx *ictx)
{
	utf8_data *ud = &ictx->utf8data;

	ictx->utf8started = 0;
	if (log_enabled())
		log_debug("%s %hhu '%*s' (width %hhu)", __func__, ud->size,
		    (int)ud->size, ud->data, ud->width);

	// A whole assembled character is zero past its size already
	// (utf8_open clears the record first), as utf8_copy would leave it: a
	// plain copy does.
	ictx->cell.cell.data = *ud;
	screen_write_collect_utf8(&ictx->ctx, &ictx->cell.cell);
}

// Moves to the next tab stop, or the last column when there is none.
static void
input_tab(input_ctx *ictx)
{
	screen *s = ictx->ctx.s;
	u_int sx = screen_size_x(s);

	if (s->cx >= sx - 1)
		return;
	// (Counted in a register, stored once.)
	const std::vector<bool> &tabs = s->tabs;
	u_int last = sx - 1, stops = std::min<size_t>(tabs.size(), last);
	for (u_int cx = s->cx + 1; cx < stops; cx++) {
		if (tabs[cx]) {
			s->cx = cx;
			return;
		}
	}
	s->cx = last;
}

int
input_c0_dispatch(input_ctx *ictx)
{
	if (log_enabled())
		log_debug("%s: '%c'", __func__, ictx->ch);
	input_c0_control(ictx);
	return 0;
}

void
input_c0_control(input_ctx *ictx)
{
	screen_write_ctx *sctx = &ictx->ctx;
	screen *s = sctx->s;

	ictx->utf8started = 0;

	switch (ictx->ch) {
	case '\000':	// NUL
		break;
	case '\007':	// BEL
		ictx->wp->bell();
		break;
	case '\010':	// BS
		screen_write_backspace(sctx);
		break;
	case '\011':	// HT
		input_tab(ictx);
		break;
	case '\012':	// LF
	case '\013':	// VT
	case '\014':	// FF
		screen_write_linefeed(sctx, false, ictx->cell.cell.bg);
		if (s->mode & MODE_LF_ADDS_CR)
			screen_write_carriagereturn(sctx);
		break;
	case '\015':	// CR
		screen_write_carriagereturn(sctx);
		break;
	case '\016':	// SO
		ictx->cell.set = 1;
		break;
	case '\017':	// SI
		ictx->cell.set = 0;
		break;
	default:
		log_debug("%s: unknown '%c'", "input_c0_dispatch", ictx->ch);
		break;
	}

	ictx->last = -1;
}
