// CSI sequences: cursor movement, editing, scrolling, tabs, modes, reports
// and window operations. Attributes (SGR) are in input_sgr.cpp.
#include "terminal/input.h"

#include "server/ferl.h"
#include "server/log.h"
#include "terminal/input_pane.h"

#include <cctype>
#include <string>

static void
input_csi_mode(screen_write_ctx *sctx, int mode, bool on)
{
	// Both dispatchers below pass set straight in, so one list of cases serves the h and l forms;
	// a mode with the opposite sense passes !set.
	if (on)
		screen_write_mode_set(sctx, mode);
	else
		screen_write_mode_clear(sctx, mode);
}

// CSI h (set) and CSI l (reset).
static void
input_csi_dispatch_modes(input_ctx *ictx, bool set)
{
	// Each parameter is handled by itself, so CSI 4;34 h sets MODE_INSERT and clears
	// MODE_CURSOR_BLINKING. An unknown number is logged and the loop goes on to the next.
	for (u_int i = 0; i < ictx->param_list_len; i++) {
		switch (input_get(ictx, i, 0, -1)) {
		case -1:
			break;
		case 4:		// IRM
			input_csi_mode(&ictx->ctx, MODE_INSERT, set);
			break;
		case 34:	// set is a steady cursor
			input_csi_mode(&ictx->ctx, MODE_CURSOR_BLINKING, !set);
			break;
		default:
			log_debug("%s: unknown '%c'", set ?
			    "input_csi_dispatch_sm" : "input_csi_dispatch_rm",
			    ictx->ch);
			break;
		}
	}
}

// CSI ? h (set) and CSI ? l (reset).
static void
input_csi_dispatch_private_modes(input_ctx *ictx, bool set)
{
	screen_write_ctx *sctx = &ictx->ctx;
	grid_cell *gc = &ictx->cell.cell;

	for (u_int i = 0; i < ictx->param_list_len; i++) {
		int n = input_get(ictx, i, 0, -1);
		switch (n) {
		case -1:
			break;
		case 1:		// DECCKM
			input_csi_mode(sctx, MODE_KEYPAD_CURSOR, set);
			break;
		// Set and reset do the same: the cursor goes home and the screen is cleared in the current
		// background. No size is changed here.
		case 3:		// DECCOLM
			screen_write_cursormove(sctx, 0, 0, true);
			screen_write_clearscreen(sctx, gc->bg);
			break;
		case 6:		// DECOM
			// The mode changes before the cursor moves, so the move home runs under the new origin
			// mode.
			input_csi_mode(sctx, MODE_ORIGIN, set);
			screen_write_cursormove(sctx, 0, 0, true);
			break;
		case 7:		// DECAWM
			input_csi_mode(sctx, MODE_WRAP, set);
			break;
		// The sense is the reverse of mode 34 in the list without the marker: here set means
		// blinking.
		case 12:
			input_csi_mode(sctx, MODE_CURSOR_BLINKING, set);
			break;
		case 25:	// TCEM
			input_csi_mode(sctx, MODE_CURSOR, set);
			break;
		case 1000:
		case 1001:
		case 1002:
		case 1003:
			// One reporting level at a time; 1001 can only be reset.
			if (set && n == 1001)
				goto unknown;
			// Clearing first keeps two levels from being on together. A reset of any of the four
			// numbers ends here too, so ?1000l also drops a level that ?1003h turned on.
			screen_write_mode_clear(sctx, MODE_MOUSE_ANY);
			if (set && n == 1000)
				screen_write_mode_set(sctx, MODE_MOUSE_STANDARD);
			else if (set && n == 1002)
				screen_write_mode_set(sctx, MODE_MOUSE_BUTTON);
			else if (set && n == 1003)
				screen_write_mode_set(sctx, MODE_MOUSE_ALL);
			break;
		case 1004:
			// A program that sets the mode again while it is on gets no second focus report,
			// because this leaves before focus_push.
			if (set && (sctx->s->mode & MODE_FOCUS_EVENTS))
				break;
			input_csi_mode(sctx, MODE_FOCUS_EVENTS, set);
			if (set)	// report the focus as it is now
				ictx->wp->focus_push();
			break;
		case 1005:
			input_csi_mode(sctx, MODE_MOUSE_UTF8, set);
			break;
		case 1006:
			input_csi_mode(sctx, MODE_MOUSE_SGR, set);
			break;
		case 47:
		case 1047:
		case 1049:	// 1049 saves and restores the cursor too
			if (set)
				ictx->wp->alternate_on(gc, n == 1049);
			else
				ictx->wp->alternate_off(gc, n == 1049);
			break;
		case 2004:
			input_csi_mode(sctx, MODE_BRACKET_PASTE, set);
			break;
		default:
		unknown:
			log_debug("%s: unknown '%c'", set ?
			    "input_csi_dispatch_sm_private" :
			    "input_csi_dispatch_rm_private", ictx->ch);
			break;
		}
	}
}

// Walks a list in which operations and their arguments are mixed. At the end of each round m
// stands on the operation's last argument, and the m++ there moves to the next operation. Only the
// title stack (22 and 23) and the size report (18) do anything; the others are named so that their
// arguments are stepped over and not taken for operations.
static void
input_csi_dispatch_winops(input_ctx *ictx)
{
	screen *s = ictx->ctx.s;
	u_int m = 0;
	int n;

	while ((n = input_get(ictx, m, 0, -1)) != -1) {
		switch (n) {
		case 1:
		case 2:
		case 5:
		case 6:
		case 7:
		case 11:
		case 13:
		case 14:
		case 19:
		case 20:
		case 21:
		case 24:
			break;
		case 3:
		case 4:
		case 8:
			// These take two arguments, the second read by falling through. For CSI 8;24;80 t, m
			// goes from 0 (the 8) to 1 (24) and 2 (80), and the next round looks at 3. A missing
			// argument ends the whole sequence.
			m++;
			if (input_get(ictx, m, 0, -1) == -1)
				return;
			[[fallthrough]];
		case 9:
		case 10:
			m++;
			if (input_get(ictx, m, 0, -1) == -1)
				return;
			break;
		// The argument is used up whatever its value; 1, for example, matches no case and does
		// nothing.
		case 22:
			m++;
			switch (input_get(ictx, m, 0, -1)) {
			case -1:
				return;
			case 0:
			case 2:
				screen_push_title(s);
				break;
			}
			break;
		case 23:
			m++;
			switch (input_get(ictx, m, 0, -1)) {
			case -1:
				return;
			case 0:
			case 2:
				screen_pop_title(s);
				ictx->wp->status_changed();
				break;
			}
			break;
		case 18: {
			u_int sx, sy;
			// The size comes from the pane, and the reply gives rows before columns: 80 columns by
			// 24 rows answers ESC [8;24;80t.
			ictx->wp->size(&sx, &sy);
			input_reply(ictx, "\033[8;%u;%ut", sy, sx);
			break;
		}
		default:
			log_debug("%s: unknown '%c'", __func__, ictx->ch);
			break;
		}
		m++;
	}
}

// Moves back to the previous tab stop n times, stopping at column 0.
static void
input_csi_back_tab(input_ctx *ictx, int n)
{
	screen *s = ictx->ctx.s;
	u_int cx = s->cx;

	// A cursor past the last column counts from the last column: on 80 columns, 80 becomes 79.
	if (cx > screen_size_x(s) - 1)
		cx = screen_size_x(s) - 1;
	// The do loop steps left before it tests, so a cursor already on a stop leaves it. With stops
	// at 8 and 16, column 16 and n of 2 go to 8 and then to 0. Columns beyond the end of tabs
	// count as having no stop.
	while (cx > 0 && n-- > 0) {
		do
			cx--;
		while (cx > 0 && !(cx < s->tabs.size() && s->tabs[cx]));
	}
	s->cx = cx;
}

// Prints the last character n more times. The count is capped at a
// screenful: more changes nothing but would hold up the server.
static void
input_csi_repeat(input_ctx *ictx, int n)
{
	screen *s = ictx->ctx.s;

	// last starts at -1 and is put back to -1 after each sequence acted on, so a repeat straight
	// after a cursor movement, for example, prints nothing.
	if (ictx->last == -1)
		return;
	// On 80 by 24 the limit is 1920, so a count of 100000 prints 1920 characters.
	u_int limit = screen_size_x(s) * screen_size_y(s);
	if ((u_int)n > limit)
		n = limit;

	// input_print has no argument for the character, so it is passed in ictx->ch, replacing the
	// final byte of the sequence.
	ictx->ch = ictx->last;
	for (int i = 0; i < n; i++)
		input_print(ictx);
}

// Returns 0 on each path, so the state machine makes its move even after a discarded or unknown
// sequence. Those two also leave last alone, since only input_csi_act clears it.
int
input_csi_dispatch(input_ctx *ictx)
{
	if (ictx->flags & INPUT_DISCARD)
		return 0;
	const input_table_entry *entry = input_csi_lookup(ictx);
	if (entry == nullptr)
		return 0;
	input_csi_act(ictx, (input_csi_type)entry->type);
	return 0;
}

// The caller must have put the final byte in ictx->ch and must keep n within the 24 entries of
// param_list. colon[i] is read only where p[i] is INPUT_SGR_COLON: the parameters 5;;4:3 arrive as
// 5, -1, -2 and become a number, a missing one and the string "4:3".
void
input_csi_act_params(input_ctx *ictx, u_char marker, const int *p,
    const input_sgr_text *colon, u_int n, bool params)
{
	// A marker of 0 leaves an empty string and a length of 0, which is the form for no
	// intermediates.
	ictx->interm_buf[0] = marker;
	ictx->interm_buf[1] = '\0';
	ictx->interm_len = marker != 0;
	// The type says which field counts. A missing parameter leaves num and str as an earlier
	// sequence set them, so they mean nothing without it.
	for (u_int i = 0; i < n; i++) {
		input_param *ip = &ictx->param_list[i];
		if (p[i] == INPUT_SGR_COLON) {
			ip->type = INPUT_STRING;
			ip->str.assign(colon[i].data, colon[i].size);
		} else if (p[i] == INPUT_SGR_MISSING)
			ip->type = INPUT_MISSING;
		else {
			ip->type = INPUT_NUMBER;
			ip->num = p[i];
		}
	}
	ictx->param_list_len = n;

	// The search uses ictx->ch and the intermediates, so the marker has to be stored before this:
	// it tells CSI ? h from CSI h.
	const input_table_entry *entry = input_table_find(ictx,
	    input_csi_table, input_csi_table_size);
	if (entry == nullptr)
		return;
	// The state the machine would be in when it dispatches.
	ictx->state = params ? &input_state_csi_parameter :
	    &input_state_csi_enter;
	input_csi_act(ictx, (input_csi_type)entry->type);
	// The state is put back by plain assignment, so no enter or exit handler runs.
	ictx->state = &input_state_ground;
}

// Expects the final byte in ictx->ch and the parameters in the list. Most movement and editing
// cases ask input_get for a value with a minimum and default of 1, and do nothing when it gives
// -1. Erasing, inserting and scrolling pass bg, so the cells they blank take the background now in
// use.
void
input_csi_act(input_ctx *ictx, input_csi_type type)
{
	screen_write_ctx *sctx = &ictx->ctx;
	screen *s = sctx->s;
	u_int bg = ictx->cell.cell.bg;
	int n, m;

	switch (type) {
	case INPUT_CSI_CBT:
		n = input_get(ictx, 0, 1, 1);
		if (n != -1)
			input_csi_back_tab(ictx, n);
		break;
	case INPUT_CSI_CUB:
		n = input_get(ictx, 0, 1, 1);
		if (n != -1)
			screen_write_cursorleft(sctx, n);
		break;
	case INPUT_CSI_CUD:
		n = input_get(ictx, 0, 1, 1);
		if (n != -1)
			screen_write_cursordown(sctx, n);
		break;
	case INPUT_CSI_CUF:
		n = input_get(ictx, 0, 1, 1);
		if (n != -1)
			screen_write_cursorright(sctx, n);
		break;
	// The sequence gives row then column, counted from 1; the write context takes column then row,
	// counted from 0. CSI 5;10 H becomes a move to column 9, row 4.
	case INPUT_CSI_CUP:
		n = input_get(ictx, 0, 1, 1);
		m = input_get(ictx, 1, 1, 1);
		if (n != -1 && m != -1)
			screen_write_cursormove(sctx, m - 1, n - 1, true);
		break;
	case INPUT_CSI_WINOPS:
		input_csi_dispatch_winops(ictx);
		break;
	case INPUT_CSI_CUU:
		n = input_get(ictx, 0, 1, 1);
		if (n != -1)
			screen_write_cursorup(sctx, n);
		break;
	case INPUT_CSI_CNL:
		n = input_get(ictx, 0, 1, 1);
		if (n != -1) {
			screen_write_carriagereturn(sctx);
			screen_write_cursordown(sctx, n);
		}
		break;
	case INPUT_CSI_CPL:
		n = input_get(ictx, 0, 1, 1);
		if (n != -1) {
			screen_write_carriagereturn(sctx);
			screen_write_cursorup(sctx, n);
		}
		break;
	case INPUT_CSI_DA:
		switch (input_get(ictx, 0, 0, 0)) {
		case -1:
			break;
		case 0:
			input_reply(ictx, "\033[?1;2c");
			break;
		default:
			log_debug("%s: unknown '%c'", "input_csi_dispatch",
			    ictx->ch);
			break;
		}
		break;
	case INPUT_CSI_DA_TWO:
		switch (input_get(ictx, 0, 0, 0)) {
		case -1:
			break;
		case 0:
			input_reply(ictx, "\033[>84;0;0c");
			break;
		default:
			log_debug("%s: unknown '%c'", "input_csi_dispatch",
			    ictx->ch);
			break;
		}
		break;
	case INPUT_CSI_ECH:
		n = input_get(ictx, 0, 1, 1);
		if (n != -1)
			screen_write_clearcharacter(sctx, n, bg);
		break;
	case INPUT_CSI_DCH:
		n = input_get(ictx, 0, 1, 1);
		if (n != -1)
			screen_write_deletecharacter(sctx, n, bg);
		break;
	case INPUT_CSI_DECSTBM:
		n = input_get(ictx, 0, 1, 1);
		// Without a bottom row the screen height is used, so on 24 rows a bare sequence gives the
		// region 0 to 23.
		m = input_get(ictx, 1, 1, screen_size_y(s));
		if (n != -1 && m != -1)
			screen_write_scrollregion(sctx, n - 1, m - 1);
		break;
	case INPUT_CSI_DL:
		n = input_get(ictx, 0, 1, 1);
		if (n != -1)
			screen_write_deleteline(sctx, n, bg);
		break;
	case INPUT_CSI_DSR:
		// The default is -2, not -1, so a request without a parameter is logged as unknown and not
		// passed over silently.
		switch (input_get(ictx, 0, 0, -2)) {
		case -1:
			break;
		case 5:
			input_reply(ictx, "\033[0n");
			break;
		case 6:
			// The screen counts from 0 and the report from 1: row 4, column 9 answers ESC [5;10R.
			input_reply(ictx, "\033[%u;%uR", s->cy + 1, s->cx + 1);
			break;
		case 1337: {
			std::string version = getversion();
			// The cast matters because toupper is undefined for negative values other than EOF,
			// and char may be signed.
			for (char &c : version)
				c = toupper((u_char)c);
			input_reply(ictx, "\033[FERL %sn", version.c_str());
			break;
		}
		default:
			log_debug("%s: unknown '%c'", "input_csi_dispatch",
			    ictx->ch);
			break;
		}
		break;
	case INPUT_CSI_ED:
		switch (input_get(ictx, 0, 0, 0)) {
		case -1:
			break;
		case 0:
			screen_write_clearendofscreen(sctx, bg);
			break;
		case 1:
			screen_write_clearstartofscreen(sctx, bg);
			break;
		case 2:
			screen_write_clearscreen(sctx, bg);
			break;
		case 3:
			// History goes only if the second parameter is 0 or missing; CSI 3;1 J clears nothing.
			if (input_get(ictx, 1, 0, 0) == 0)
				screen_write_clearhistory(sctx);
			break;
		default:
			log_debug("%s: unknown '%c'", "input_csi_dispatch",
			    ictx->ch);
			break;
		}
		break;
	case INPUT_CSI_EL:
		switch (input_get(ictx, 0, 0, 0)) {
		case -1:
			break;
		case 0:
			screen_write_clearendofline(sctx, bg);
			break;
		case 1:
			screen_write_clearstartofline(sctx, bg);
			break;
		case 2:
			screen_write_clearline(sctx, bg);
			break;
		default:
			log_debug("%s: unknown '%c'", "input_csi_dispatch",
			    ictx->ch);
			break;
		}
		break;
	case INPUT_CSI_HPA:
		n = input_get(ictx, 0, 1, 1);
		// -1 stands for the coordinate to leave alone, here the row; INPUT_CSI_VPA passes it for
		// the column.
		if (n != -1)
			screen_write_cursormove(sctx, n - 1, -1, true);
		break;
	case INPUT_CSI_ICH:
		n = input_get(ictx, 0, 1, 1);
		if (n != -1)
			screen_write_insertcharacter(sctx, n, bg);
		break;
	case INPUT_CSI_IL:
		n = input_get(ictx, 0, 1, 1);
		if (n != -1)
			screen_write_insertline(sctx, n, bg);
		break;
	case INPUT_CSI_REP:
		n = input_get(ictx, 0, 1, 1);
		if (n != -1)
			input_csi_repeat(ictx, n);
		break;
	// ESC save and restore call the same two functions, so a state saved by one form can be
	// restored by the other.
	case INPUT_CSI_RCP:
		input_restore_state(ictx);
		break;
	case INPUT_CSI_RM:
		input_csi_dispatch_modes(ictx, false);
		break;
	case INPUT_CSI_RM_PRIVATE:
		input_csi_dispatch_private_modes(ictx, false);
		break;
	case INPUT_CSI_SCP:
		input_save_state(ictx);
		break;
	case INPUT_CSI_SGR:
		input_csi_dispatch_sgr(ictx);
		break;
	case INPUT_CSI_SM:
		input_csi_dispatch_modes(ictx, true);
		break;
	case INPUT_CSI_SM_PRIVATE:
		input_csi_dispatch_private_modes(ictx, true);
		break;
	case INPUT_CSI_SU:
		n = input_get(ictx, 0, 1, 1);
		if (n != -1)
			screen_write_scrollup(sctx, n, bg);
		break;
	case INPUT_CSI_SD:
		n = input_get(ictx, 0, 1, 1);
		if (n != -1)
			screen_write_scrolldown(sctx, n, bg);
		break;
	case INPUT_CSI_TBC:
		switch (input_get(ictx, 0, 0, 0)) {
		case -1:
			break;
		case 0:
			// Only inside the screen, as for setting a stop.
			if (s->cx < screen_size_x(s) && s->cx < s->tabs.size())
				s->tabs[s->cx] = false;
			break;
		case 3:
			// Assigning the vector its own size clears every stop but keeps the length, so the
			// bounds tests on tabs still hold.
			s->tabs.assign(s->tabs.size(), false);
			break;
		default:
			log_debug("%s: unknown '%c'", "input_csi_dispatch",
			    ictx->ch);
			break;
		}
		break;
	case INPUT_CSI_VPA:
		n = input_get(ictx, 0, 1, 1);
		if (n != -1)
			screen_write_cursormove(sctx, -1, n - 1, true);
		break;
	case INPUT_CSI_DECSCUSR:
		n = input_get(ictx, 0, 0, 0);
		if (n != -1)
			screen_set_cursor_style(s, n);
		break;
	}

	// No case returns early, so this runs for each type, the repeat included: a second repeat
	// directly after the first prints nothing.
	ictx->last = -1;
}
