// Terminal output primitives: capabilities, characters with cursor tracking,
// cursor motion, scroll region and margins, modes and title.
#include "terminal/tty.h"

#include "server/log.h"

#include <cstdlib>
#include <cstring>

// Writes text and capabilities to a terminal while keeping a model of its state: cursor, scroll
// region, margins, modes, and cursor colour and style. The setters compare a request with that
// model and send only what differs, so the fields must match what the terminal really does.
// UINT_MAX marks a cursor or region as unknown, which forces the next move to be absolute.
// tty_invalidate throws the model away and, on a started terminal, sends a known state again.
void
tty_puts(tty *tty, const char *s)
{
	if (*s != '\0')
		tty_add(tty, s, strlen(s));
}

void
tty_putcode(tty *tty, int code)
{
	if (tty_term_has(tty->term, code))
		tty_puts(tty, tty_term_string(tty->term, code));
}

// Negative parameters send nothing. A missing capability is skipped silently too, so callers that
// need a fallback must test for it themselves.
void
tty_putcode1(tty *tty, int code, int a)
{
	if (a < 0)
		return;
	if (tty_term_has(tty->term, code))
		tty_puts(tty, tty_term_string1(tty->term, code, a));
}

void
tty_putcode2(tty *tty, int code, int a, int b)
{
	if (a < 0 || b < 0)
		return;
	if (tty_term_has(tty->term, code))
		tty_puts(tty, tty_term_string2(tty->term, code, a, b));
}

void
tty_putcode3(tty *tty, int code, int a, int b, int c)
{
	if (a < 0 || b < 0 || c < 0)
		return;
	if (tty_term_has(tty->term, code))
		tty_puts(tty, tty_term_string3(tty->term, code, a, b, c));
}

void
tty_putcode_ptr1(tty *tty, int code, const void *a)
{
	if (a != nullptr && tty_term_has(tty->term, code))
		tty_puts(tty, tty_term_ptr1(tty->term, code, a));
}

void
tty_putcode_ptr2(tty *tty, int code, const void *a, const void *b)
{
	if (a != nullptr && b != nullptr && tty_term_has(tty->term, code))
		tty_puts(tty, tty_term_ptr2(tty->term, code, a, b));
}

void
tty_emulate_repeat(tty *tty, int code, int code1, u_int n)
{
	// One sequence with a count when the terminal has it, otherwise the single-step capability n
	// times.
	if (tty_term_has(tty->term, code))
		tty_putcode1(tty, code, n);
	else {
		while (n-- > 0)
			tty_putcode(tty, code1);
	}
}

void
tty_putc(tty *tty, u_char ch)
{
	bool printable = ch >= 0x20 && ch != 0x7f;

	// Printing in the last cell of the bottom line would make an early-wrapping terminal scroll,
	// so that character is dropped. At 80 columns this happens from cx 79.
	if ((tty_term_features(tty) & TERM_EARLYWRAP) && printable &&
	    tty->cy == tty->sy - 1 && tty->cx + 1 >= tty->sx)
		return;

	const char *acs;
	if ((tty->cell.attr & GRID_ATTR_CHARSET) &&
	    (acs = tty_acs_get(tty, ch)) != nullptr)
		tty_add(tty, acs, strlen(acs));
	else
		tty_add(tty, (const char *)&ch, 1);

	// Control characters leave the tracked position alone. A caller that sends one, as tty_cursor
	// does with \r and \n, must update cx and cy itself.
	if (!printable)
		return;
	if (tty->cx >= tty->sx) {
		// The terminal has wrapped.
		tty->cx = 1;
		// cx equal to sx is a pending wrap: at 80 columns the character after column 79 lands in
		// column 0 of the next line, leaving cx at 1. On the region's last line the terminal
		// scrolls instead, so cy stays.
		if (tty->cy != tty->rlower)
			tty->cy++;
		// An early-wrapping terminal may not put the cursor where
		// it is believed to be: say it.
		if (tty_term_features(tty) & TERM_EARLYWRAP)
			tty_putcode2(tty, TTYC_CUP, tty->cy, tty->cx);
	} else
		tty->cx++;
}

void
tty_putn(tty *tty, const void *buf, size_t len, u_int width)
{
	// Same rule as in tty_putc: at 80 columns, 10 bytes from column 70 on the bottom line are cut
	// to 9.
	if ((tty_term_features(tty) & TERM_EARLYWRAP) &&
	    tty->cy == tty->sy - 1 && tty->cx + len >= tty->sx)
		len = tty->cx + 1 < tty->sx ? tty->sx - tty->cx - 1 : 0;

	tty_add(tty, (const char *)buf, len);
	// len counts bytes and width columns. From column 75 a width of 10 at 80 columns ends at cx 5
	// one line down. Ending exactly at 80 is a pending wrap, and passing more than one line end
	// makes the position unknown.
	if (tty->cx + width > tty->sx) {
		tty->cx = (tty->cx + width) - tty->sx;
		if (tty->cx <= tty->sx)
			tty->cy++;
		else
			tty->cx = tty->cy = UINT_MAX;
	} else
		tty->cx += width;
}

void
tty_repeat_space(tty *tty, u_int n)
{
	static char s[500];
	if (s[0] != ' ')
		memset(s, ' ', sizeof s);
	// Sent in blocks of the buffer's size: 1200 spaces go out as 500, 500 and 200.
	while (n > sizeof s) {
		tty_putn(tty, s, sizeof s, sizeof s);
		n -= sizeof s;
	}
	if (n != 0)
		tty_putn(tty, s, n, n);
}

static bool
tty_use_margin(const tty *tty)
{
	return (tty_term_features(tty) & TERM_DECSLRM) != 0;
}

void
tty_cursor(tty *tty, u_int cx, u_int cy)
{
	const tty_term *term = tty->term;
	u_int thisx, thisy;
	int change;

	if (cx > tty->sx - 1)
		cx = tty->sx - 1;

	thisx = tty->cx;
	thisy = tty->cy;

	if (cx == thisx && cy == thisy)
		return;

	// A pending wrap or an unknown position: move absolutely.
	if (thisx > tty->sx - 1)
		goto absolute;

	if (cx == 0 && cy == 0 && tty_term_has(term, TTYC_HOME)) {
		tty_putcode(tty, TTYC_HOME);
		goto out;
	}

	// On the region's last line a line feed would scroll, and with a left margin the carriage
	// return may not reach column 0. Both cases are left to the moves below.
	if (cx == 0 && cy == thisy + 1 && thisy != tty->rlower &&
	    (!tty_use_margin(tty) || tty->rleft == 0)) {
		tty_putc(tty, '\r');
		tty_putc(tty, '\n');
		goto out;
	}

	if (cy == thisy) {
		if (cx == 0 && (!tty_use_margin(tty) || tty->rleft == 0)) {
			tty_putc(tty, '\r');
			goto out;
		}
		if (cx == thisx - 1 && tty_term_has(term, TTYC_CUB1)) {
			tty_putcode(tty, TTYC_CUB1);
			goto out;
		}
		if (cx == thisx + 1 && tty_term_has(term, TTYC_CUF1)) {
			tty_putcode(tty, TTYC_CUF1);
			goto out;
		}

		change = (int)thisx - (int)cx;
		// Positive is to the left. Going from column 70 to 10 covers 60, more than the target
		// column, so HPA is used; from 70 to 60 it is CUB with 10.
		if ((u_int)abs(change) > cx && tty_term_has(term, TTYC_HPA)) {
			tty_putcode1(tty, TTYC_HPA, cx);
			goto out;
		} else if (change > 0 && tty_term_has(term, TTYC_CUB) &&
		    !tty_use_margin(tty)) {
			if (change == 2 && tty_term_has(term, TTYC_CUB1)) {
				tty_putcode(tty, TTYC_CUB1);
				tty_putcode(tty, TTYC_CUB1);
				goto out;
			}
			tty_putcode1(tty, TTYC_CUB, change);
			// With margins in use the relative moves are avoided, since a margin can stop the
			// cursor short of its target.
			goto out;
		} else if (change < 0 && tty_term_has(term, TTYC_CUF) &&
		    !tty_use_margin(tty)) {
			tty_putcode1(tty, TTYC_CUF, -change);
			goto out;
		}
	} else if (cx == thisx) {
		// On the region's top line a move up can be stopped by its edge, so the single step is not
		// used there. The bottom line is treated the same for moves down.
		if (thisy != tty->rupper && cy == thisy - 1 &&
		    tty_term_has(term, TTYC_CUU1)) {
			tty_putcode(tty, TTYC_CUU1);
			goto out;
		}
		if (thisy != tty->rlower && cy == thisy + 1 &&
		    tty_term_has(term, TTYC_CUD1)) {
			tty_putcode(tty, TTYC_CUD1);
			goto out;
		}

		change = (int)thisy - (int)cy;
		if ((u_int)abs(change) > cy ||
		    (change < 0 && cy - change > tty->rlower) ||
		    (change > 0 && (int)cy - change < (int)tty->rupper)) {
			// Going from row 40 to 5 covers 35, more than the target row, so VPA is used. Without
			// VPA this falls through to CUP.
			if (tty_term_has(term, TTYC_VPA)) {
				tty_putcode1(tty, TTYC_VPA, cy);
				goto out;
			}
		} else if (change > 0 && tty_term_has(term, TTYC_CUU)) {
			tty_putcode1(tty, TTYC_CUU, change);
			goto out;
		} else if (change < 0 && tty_term_has(term, TTYC_CUD)) {
			tty_putcode1(tty, TTYC_CUD, -change);
			goto out;
		}
	}

absolute:
	// CUP takes the row first. Moves that change both row and column end here unless a shortcut
	// above applied.
	tty_putcode2(tty, TTYC_CUP, cy, cx);
out:
	tty->cx = cx;
	tty->cy = cy;
}

void
tty_region(tty *tty, u_int rupper, u_int rlower)
{
	if (tty->rlower == rlower && tty->rupper == rupper)
		return;
	// Leaves the stored region unchanged too, so it does not claim a region the terminal never
	// received.
	if (!tty_term_has(tty->term, TTYC_CSR))
		return;

	tty->rupper = rupper;
	tty->rlower = rlower;

	// Some terminals would scroll a line after the region is set with
	// a wrap pending: move the cursor out of that state first.
	if (tty->cx >= tty->sx) {
		if (tty->cy == UINT_MAX)
			tty_cursor(tty, 0, 0);
		else
			tty_cursor(tty, 0, tty->cy);
	}

	tty_putcode2(tty, TTYC_CSR, tty->rupper, tty->rlower);
	// Setting the region moves the cursor on the terminal, so its position is forgotten and the
	// next tty_cursor is absolute.
	tty->cx = tty->cy = UINT_MAX;
}

void
tty_region_off(tty *tty)
{
	tty_region(tty, 0, tty->sy - 1);
}

void
tty_margin(tty *tty, u_int rleft, u_int rright)
{
	if (!tty_use_margin(tty))
		return;
	if (tty->rleft == rleft && tty->rright == rright)
		return;

	if (tty->rupper != UINT_MAX && tty->rlower != UINT_MAX)
		tty_putcode2(tty, TTYC_CSR, tty->rupper, tty->rlower);

	tty->rleft = rleft;
	tty->rright = rright;

	char s[64];
	// The sequence without parameters restores the full width. Otherwise columns count from 1, so
	// margins 0 and 39 are sent as 1;40.
	if (rleft == 0 && rright == tty->sx - 1)
		snprintf(s, sizeof s, "\033[s");
	else
		snprintf(s, sizeof s, "\033[%u;%us", rleft + 1, rright + 1);
	tty_puts(tty, s);
	tty->cx = tty->cy = UINT_MAX;
}

void
tty_margin_off(tty *tty)
{
	tty_margin(tty, 0, tty->sx - 1);
}

void
tty_invalidate(tty *tty)
{
	tty->last_wp = -1;
	tty->cell = grid_default_cell;
	tty->last_cell = grid_default_cell;

	// Unknown values cannot equal a real request, so the early returns in tty_cursor, tty_region
	// and tty_margin do not skip the resets below.
	tty->cx = tty->cy = UINT_MAX;
	tty->rupper = tty->rleft = UINT_MAX;
	tty->rlower = tty->rright = UINT_MAX;

	if (tty->flags & TTY_STARTED) {
		if (tty_use_margin(tty))
			tty_puts(tty, "\033[?69h");
		tty_putcode(tty, TTYC_SGR0);

		// Pretending that these modes are on makes the unwanted ones differ from the request, so
		// tty_update_mode sends their off sequences.
		tty->mode = TTY_ALL_MODES;
		tty_update_mode(tty, MODE_CURSOR, nullptr);

		tty_cursor(tty, 0, 0);
		tty_region_off(tty);
		tty_margin_off(tty);
	} else
		tty->mode = MODE_CURSOR;
}

void
tty_force_cursor_colour(tty *tty, const std::string &colour)
{
	if (colour.empty())
		tty_putcode(tty, TTYC_CR);
	else
		tty_putcode_ptr1(tty, TTYC_CS, colour.c_str());
	// Stored even when the terminal lacks the capability, so tty_update_mode does not try the same
	// colour again each time.
	tty->ccolour = colour;
}

void
tty_update_mode(tty *tty, int mode, const screen *s)
{
	const tty_term *term = tty->term;

	if (s != nullptr && s->ccolour != tty->ccolour)
		tty_force_cursor_colour(tty, s->ccolour);

	if (tty->flags & TTY_NOCURSOR)
		mode &= ~MODE_CURSOR;

	// Bits that differ from what was last sent. s may be null, and then cursor colour and style
	// are left alone.
	int changed = mode ^ tty->mode;
	if (changed & MODE_CURSOR_BLINKING) {
		if (tty_term_has(term, TTYC_CVVIS))
			tty_putcode(tty, TTYC_CVVIS);
		else
			tty_putcode(tty, TTYC_CNORM);
		// Both sequences above also make the cursor visible, so visibility is sent again, or a
		// hidden cursor would reappear.
		changed |= MODE_CURSOR;
	}
	if (changed & MODE_CURSOR) {
		if (mode & MODE_CURSOR)
			tty_putcode(tty, TTYC_CNORM);
		else
			tty_putcode(tty, TTYC_CIVIS);
	}
	if (s != nullptr && tty->cstyle != (int)s->cstyle) {
		if (tty_term_has(term, TTYC_SS)) {
			// Style 0 is the default and uses the reset capability when there is one.
			if (s->cstyle == 0 && tty_term_has(term, TTYC_SE))
				tty_putcode(tty, TTYC_SE);
			else
				tty_putcode1(tty, TTYC_SS, s->cstyle);
		}
		tty->cstyle = s->cstyle;
	}
	if (changed & MODE_MOUSE_ANY) {
		if (mode & MODE_MOUSE_ANY) {
			tty_puts(tty, "\033[?1006h");
			if (mode & MODE_MOUSE_ALL)
				tty_puts(tty, "\033[?1003h");
			else if (mode & MODE_MOUSE_BUTTON)
				tty_puts(tty, "\033[?1002h");
			else if (mode & MODE_MOUSE_STANDARD)
				tty_puts(tty, "\033[?1000h");
		} else {
			// The old mode tells which kind of tracking was switched on and so which one to switch
			// off.
			if (tty->mode & MODE_MOUSE_ALL)
				tty_puts(tty, "\033[?1003l");
			else if (tty->mode & MODE_MOUSE_BUTTON)
				tty_puts(tty, "\033[?1002l");
			else if (tty->mode & MODE_MOUSE_STANDARD)
				tty_puts(tty, "\033[?1000l");
			tty_puts(tty, "\033[?1006l");
		}
	}
	if (changed & MODE_BRACKET_PASTE) {
		if (mode & MODE_BRACKET_PASTE)
			tty_puts(tty, "\033[?2004h");
		else
			tty_puts(tty, "\033[?2004l");
	}
	tty->mode = mode;
}

void
tty_set_title(tty *tty, const char *title)
{
	// Both ends are required: without the closing sequence the terminal would take later output as
	// part of the title.
	if (!tty_term_has(tty->term, TTYC_TSL) ||
	    !tty_term_has(tty->term, TTYC_FSL))
		return;
	tty_putcode(tty, TTYC_TSL);
	tty_puts(tty, title);
	tty_putcode(tty, TTYC_FSL);
}
