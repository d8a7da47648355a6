// Cell attributes and colours: bring the terminal to a cell's look,
// sending only what differs from what it has.
#include "terminal/tty.h"

#include "server/log.h"
#include "server/server_client.h"
#include "server/options.h"
#include "server/window.h"
#include "server/window_pane.h"

#include <cstring>

// Brings the terminal to a requested look by comparing it with tty->cell, the record of what the
// terminal is believed to show now. tty_attributes drives the work: it copies the cell, fills in
// the pane's default colours, maps colours through the palette and down to the terminal's range,
// resets if something must be turned off, then sends colours and last the attributes. Whatever is
// sent must also be recorded in tty->cell, or later comparisons go wrong. tty_reset can run midway
// and returns that record to the default cell.
static bool
tty_colour_default(int c)
{
	return c == 8 || c == 9;
}

// Changes the caller's cell in place, so pass a copy. Colour 8 is replaced from the pane's styles,
// while 9 is left alone. The styles are read from the options when PANE_STYLECHANGED is set, which
// this call then clears; otherwise the cached copies serve.
void
tty_default_colours(grid_cell *gc, window_pane *wp)
{
	if (wp->flags & PANE_STYLECHANGED) {
		wp->flags &= ~PANE_STYLECHANGED;
		wp->cached_active_style = *options_get_style(wp->options,
		    "window-active-style");
		wp->cached_style = *options_get_style(wp->options,
		    "window-style");
	}
	bool active = wp->window != nullptr && wp == wp->window->active;
	const style &as = wp->cached_active_style;
	const style &ws = wp->cached_style;

	if (gc->fg == 8) {
		// The active pane's style wins unless it is 8 itself: active 8 with window style 3 gives
		// 3, and 8 in both leaves the cell at 8.
		int c = (active && as.gc.fg != 8) ? as.gc.fg : ws.gc.fg;
		if (c != 8) {
			int p = window_pane_get_palette(wp, c);
			gc->fg = p != -1 ? p : c;
		} else
			gc->fg = c;
	}
	if (gc->bg == 8) {
		int c = (active && as.gc.bg != 8) ? as.gc.bg : ws.gc.bg;
		if (c != 8) {
			int p = window_pane_get_palette(wp, c);
			gc->bg = p != -1 ? p : c;
		} else
			gc->bg = c;
	}
}

// A colour brought down to what the terminal can show: RGB to 256 colours,
// 256 to 16 or 8 by the description's colour count, bright colours to
// plain ones (*bright is then set) on a terminal of fewer than 16.
static int
tty_reduce_colour(const tty *tty, int c, bool *bright)
{
	int features = tty_term_features(tty);

	if (c & COLOUR_FLAG_RGB) {
		if (features & TERM_RGBCOLOURS)
			return c;
		u_char r, g, b;
		colour_split_rgb(c, &r, &g, &b);
		// The result is not returned yet: it goes through the steps below and may be reduced again
		// to 16 or 8 colours.
		c = colour_find_rgb(r, g, b);
	}
	if (features & TERM_256COLOURS)
		return c;

	// A description without a colour count is treated as having 0, so it takes the paths for the
	// smallest terminals.
	int colours = tty_term_has(tty->term, TTYC_COLORS) ?
	    tty_term_number(tty->term, TTYC_COLORS) : 0;
	if (c & COLOUR_FLAG_256) {
		if (colours == 256)
			return c;
		int n = colour_256to16(c);
		// Bit 8 marks the bright half of the 16 colours: n = 9 becomes 91 on a terminal of 16
		// colours and 1 on one of 8.
		if (~n & 8)
			return n;
		return colours >= 16 ? (n & 7) + 90 : n & 7;
	}
	if (c >= 90 && c <= 97 && colours < 16) {
		*bright = true;
		return c - 90;
	}
	return c;
}

static void
tty_check_fg(tty *tty, window_pane *wp, grid_cell *gc)
{
	if (~gc->flags & GRID_FLAG_NOPALETTE) {
		int c = gc->fg;
		// A bright cell looks up the bright palette entry, so colour 1 is tried as 91. The cell
		// itself keeps 1 unless the palette has an entry.
		if (c < 8 && (gc->attr & GRID_ATTR_BRIGHT))
			c += 90;
		if (wp != nullptr && (c = window_pane_get_palette(wp, c)) != -1)
			gc->fg = c;
	}
	bool bright = false;
	gc->fg = tty_reduce_colour(tty, gc->fg, &bright);
	// Brightness lost from the colour returns as an attribute (93 becomes 3 plus bright), so this
	// must run before tty_attributes works out which attributes to send.
	if (bright)
		gc->attr |= GRID_ATTR_BRIGHT;
}

// Works as for the foreground, but the bright result is dropped: the bright attribute belongs to
// the text and cannot brighten a background.
static void
tty_check_bg(tty *tty, window_pane *wp, grid_cell *gc)
{
	int c;

	if ((~gc->flags & GRID_FLAG_NOPALETTE) && wp != nullptr &&
	    (c = window_pane_get_palette(wp, gc->bg)) != -1)
		gc->bg = c;
	bool bright = false;
	gc->bg = tty_reduce_colour(tty, gc->bg, &bright);
}

static void
tty_check_us(window_pane *wp, grid_cell *gc)
{
	int c;

	if ((~gc->flags & GRID_FLAG_NOPALETTE) && wp != nullptr &&
	    (c = window_pane_get_palette(wp, gc->us)) != -1)
		gc->us = c;
	// tty_colours_us sends the underline colour as one RGB number, so a palette index must be
	// expanded first.
	if (gc->us & COLOUR_FLAG_256)
		gc->us = colour_256toRGB(gc->us);
}

// Returns 0 once a sequence is sent and -1 for a colour with neither flag. It does not touch
// tty->cell; recording the colour is left to the caller. The first character of type chooses
// between foreground and background capabilities.
int
tty_try_colour(tty *tty, int colour, const char *type)
{
	char s[32];

	if (colour & COLOUR_FLAG_256) {
		int code = *type == '3' ? TTYC_SETAF : TTYC_SETAB;
		// The capability is used when 256 colours come from the terminal description alone. If the
		// tty's own flags ask for them, or an RGB capability exists, the sequence is written out
		// instead.
		if ((~tty->term_flags & TERM_256COLOURS) &&
		    !tty_term_has(tty->term, TTYC_RGB) &&
		    (tty->term->flags & TERM_256COLOURS) &&
		    tty_term_has(tty->term, code)) {
			tty_putcode1(tty, code, colour & 0xff);
			return 0;
		}
		snprintf(s, sizeof s, "\033[%s;5;%dm", type, colour & 0xff);
		log_debug("%s: 256 colour fallback: %s", tty->c->name.c_str(),
		    s);
		tty_puts(tty, s);
		return 0;
	}
	if (colour & COLOUR_FLAG_RGB) {
		u_char r, g, b;
		colour_split_rgb(colour & 0xffffff, &r, &g, &b);
		int code = *type == '3' ? TTYC_SETRGBF : TTYC_SETRGBB;
		if (tty_term_has(tty->term, code)) {
			tty_putcode3(tty, code, r, g, b);
			return 0;
		}
		snprintf(s, sizeof s, "\033[%s;2;%d;%d;%dm", type, r, g, b);
		log_debug("%s: RGB colour fallback: %s", tty->c->name.c_str(),
		    s);
		tty_puts(tty, s);
		return 0;
	}
	return -1;
}

// Sets a non-default foreground (type "38") or background ("48") and
// records it in *current.
static void
tty_colours_set(tty *tty, int colour, const char *type, int *current)
{
	bool fg = type[0] == '3';
	char s[32];

	if (colour & (COLOUR_FLAG_256 | COLOUR_FLAG_RGB)) {
		if (tty_try_colour(tty, colour, type) != 0)
			return;
	} else if (colour >= 90 && colour <= 97) {
		// Foreground 91 goes out as 91 and background 91 as 101; without the flag, both become
		// index 9 for setaf or setab.
		if (tty->term_flags & TERM_256COLOURS) {
			snprintf(s, sizeof s, "\033[%dm", fg ? colour :
			    colour + 10);
			tty_puts(tty, s);
		} else
			tty_putcode1(tty, fg ? TTYC_SETAF : TTYC_SETAB,
			    colour - 90 + 8);
	} else
		tty_putcode1(tty, fg ? TTYC_SETAF : TTYC_SETAB, colour);
	*current = colour;
}

static void
tty_colours_us(tty *tty, const grid_cell *gc)
{
	if (gc->us == tty->cell.us)
		return;
	if (gc->us & COLOUR_FLAG_RGB) {
		u_char r, g, b;
		colour_split_rgb(gc->us & 0xffffff, &r, &g, &b);
		// The capability takes a single number: red 255, green 128, blue 0 gives 16711680 + 32768
		// = 16744448.
		int c = (int)r * 65536 + (int)g * 256 + b;
		tty_putcode1(tty, TTYC_SETULC, c);
	}
	tty->cell.us = gc->us;
}

// May call tty_reset, which drops attributes as well as colours, so tty_attributes must compare
// attributes after this returns.
static void
tty_colours(tty *tty, const grid_cell *gc)
{
	grid_cell *tc = &tty->cell;

	if (gc->fg == tc->fg && gc->bg == tc->bg && gc->us == tc->us)
		return;

	if (tty_colour_default(gc->fg) || tty_colour_default(gc->bg)) {
		// A default colour cannot be set by number: reset (op would
		// do, but sgr0 resets more), or set it explicitly.
		if (!tty_term_flag(tty->term, TTYC_AX) &&
		    tty_term_has(tty->term, TTYC_OP))
			tty_reset(tty);
		else {
			// Without AX the default is approximated by 7 on 0, and nothing is sent if the
			// terminal has that colour already.
			if (tty_colour_default(gc->fg) &&
			    !tty_colour_default(tc->fg)) {
				if (tty_term_flag(tty->term, TTYC_AX))
					tty_puts(tty, "\033[39m");
				else if (tc->fg != 7)
					tty_putcode1(tty, TTYC_SETAF, 7);
				tc->fg = gc->fg;
			}
			if (tty_colour_default(gc->bg) &&
			    !tty_colour_default(tc->bg)) {
				if (tty_term_flag(tty->term, TTYC_AX))
					tty_puts(tty, "\033[49m");
				else if (tc->bg != 0)
					tty_putcode1(tty, TTYC_SETAB, 0);
				tc->bg = gc->bg;
			}
		}
	}

	// Compared afresh because a reset above changes the record: going from 1 on 4 to 1 on default
	// loses both colours, so 1 is sent again.
	if (!tty_colour_default(gc->fg) && gc->fg != tc->fg)
		tty_colours_set(tty, gc->fg, "38", &tc->fg);
	if (!tty_colour_default(gc->bg) && gc->bg != tc->bg)
		tty_colours_set(tty, gc->bg, "48", &tc->bg);
	tty_colours_us(tty, gc);
}

static bool
tty_same_look(const grid_cell *a, const grid_cell *b)
{
	return a->attr == b->attr && a->fg == b->fg && a->bg == b->bg &&
	    a->us == b->us;
}

void
tty_reset(tty *tty)
{
	grid_cell *gc = &tty->cell;

	if (!tty_same_look(gc, &grid_default_cell)) {
		// Line drawing is left while the record still shows it is on; the assignment below forgets
		// it.
		if ((gc->attr & GRID_ATTR_CHARSET) && tty_acs_needed(tty))
			tty_putcode(tty, TTYC_RMACS);
		tty_putcode(tty, TTYC_SGR0);
		*gc = grid_default_cell;
	}
	tty->last_cell = grid_default_cell;
	// No pane matches -1, so the next tty_attributes call takes the full path instead of its
	// shortcut.
	tty->last_wp = -1;
}

void
tty_attributes(tty *tty, const grid_cell *gc, window_pane *wp)
{
	grid_cell *tc = &tty->cell, gc2;

	// The same request as last time costs one comparison.
	int id = wp != nullptr ? (int)wp->id : -1;
	if (wp != nullptr && id == tty->last_wp &&
	    tty_same_look(gc, &tty->last_cell))
		return;
	tty->last_wp = id;
	tty->last_cell = *gc;

	gc2 = *gc;
	if (wp != nullptr)
		tty_default_colours(&gc2, wp);

	// Without setab, reverse video stands in for a background.
	if (!tty_term_has(tty->term, TTYC_SETAB)) {
		// With reverse set, a foreground other than 7 or default cancels it; without it, a
		// background such as 4 turns it on. This follows the default colours so that a background
		// from the pane's style counts too.
		if (gc2.attr & GRID_ATTR_REVERSE) {
			if (gc2.fg != 7 && !tty_colour_default(gc2.fg))
				gc2.attr &= ~GRID_ATTR_REVERSE;
		} else {
			if (gc2.bg != 0 && !tty_colour_default(gc2.bg))
				gc2.attr |= GRID_ATTR_REVERSE;
		}
	}

	tty_check_fg(tty, wp, &gc2);
	tty_check_bg(tty, wp, &gc2);
	tty_check_us(wp, &gc2);

	// Attributes cannot be turned off one by one: reset if any would be
	// lost, or the underline colour goes.
	if ((tc->attr & ~gc2.attr) != 0 || (tc->us != gc2.us && gc2.us == 0))
		tty_reset(tty);

	tty_colours(tty, &gc2);

	// Taken after any reset: going from bold and underlined to bold alone clears the record, so
	// bold counts as changed and is sent again.
	int changed = gc2.attr & ~tc->attr;
	tc->attr = gc2.attr;

	if (changed == 0)
		return;
	if (changed & GRID_ATTR_BRIGHT)
		tty_putcode(tty, TTYC_BOLD);
	if (changed & GRID_ATTR_DIM)
		tty_putcode(tty, TTYC_DIM);
	if (changed & GRID_ATTR_ITALICS) {
		const char *dt = options_get_string(global_options,
		    "default-terminal");
		// Standout replaces italics when the terminal lacks them or when default-terminal is
		// "screen" or starts with "screen-".
		if (tty_term_has(tty->term, TTYC_SITM) &&
		    strcmp(dt, "screen") != 0 && strncmp(dt, "screen-", 7) != 0)
			tty_putcode(tty, TTYC_SITM);
		else
			tty_putcode(tty, TTYC_SMSO);
	}
	if (changed & GRID_ATTR_ALL_UNDERSCORE) {
		// Styled underlines fall back to a plain one where the terminal has no SMULX.
		if ((changed & GRID_ATTR_UNDERSCORE) ||
		    !tty_term_has(tty->term, TTYC_SMULX))
			tty_putcode(tty, TTYC_SMUL);
		else if (changed & GRID_ATTR_DOUBLE_UNDERSCORE)
			tty_putcode1(tty, TTYC_SMULX, 2);
		else if (changed & GRID_ATTR_CURLY_UNDERSCORE)
			tty_putcode1(tty, TTYC_SMULX, 3);
		else if (changed & GRID_ATTR_DOTTED_UNDERSCORE)
			tty_putcode1(tty, TTYC_SMULX, 4);
		else if (changed & GRID_ATTR_DASHED_UNDERSCORE)
			tty_putcode1(tty, TTYC_SMULX, 5);
	}
	if (changed & GRID_ATTR_BLINK)
		tty_putcode(tty, TTYC_BLINK);
	if (changed & GRID_ATTR_REVERSE) {
		if (tty_term_has(tty->term, TTYC_REV))
			tty_putcode(tty, TTYC_REV);
		else if (tty_term_has(tty->term, TTYC_SMSO))
			tty_putcode(tty, TTYC_SMSO);
	}
	if (changed & GRID_ATTR_HIDDEN)
		tty_putcode(tty, TTYC_INVIS);
	if (changed & GRID_ATTR_STRIKETHROUGH)
		tty_putcode(tty, TTYC_SMXX);
	if (changed & GRID_ATTR_OVERLINE)
		tty_putcode(tty, TTYC_SMOL);
	if ((changed & GRID_ATTR_CHARSET) && tty_acs_needed(tty))
		tty_putcode(tty, TTYC_SMACS);
}
