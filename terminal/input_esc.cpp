// ESC sequences: reset, index, tabs, keypad, save and restore, alignment
// test and the character set designations.
#include "terminal/input.h"

#include "server/log.h"
#include "terminal/input_pane.h"

// As in the CSI dispatch, 0 is returned on each path so that the state machine moves on. Here the
// sequence is chosen by its final byte and intermediates alone; no parameters are read.
int
input_esc_dispatch(input_ctx *ictx)
{
	screen_write_ctx *sctx = &ictx->ctx;
	screen *s = sctx->s;

	if (ictx->flags & INPUT_DISCARD)
		return 0;
	if (log_enabled())
		log_debug("%s: '%c', %s", __func__, ictx->ch, ictx->interm_buf);

	const input_table_entry *entry = input_table_find(ictx,
	    input_esc_table, input_esc_table_size);
	if (entry == nullptr) {
		log_debug("%s: unknown '%c'", __func__, ictx->ch);
		return 0;
	}

	switch ((input_esc_type)entry->type) {
	case INPUT_ESC_RIS:
		// Three things are reset in turn: the palette in the pane, the drawing cell in the parser
		// and the screen through its write context.
		ictx->wp->palette_reset();
		input_reset_cell(ictx);
		screen_write_reset(sctx);
		break;
	case INPUT_ESC_IND:
		screen_write_linefeed(sctx, false, ictx->cell.cell.bg);
		break;
	case INPUT_ESC_NEL:
		screen_write_carriagereturn(sctx);
		screen_write_linefeed(sctx, false, ictx->cell.cell.bg);
		break;
	case INPUT_ESC_HTS:
		// A cursor past the last column, or beyond the end of tabs, sets no stop.
		if (s->cx < screen_size_x(s) && s->cx < s->tabs.size())
			s->tabs[s->cx] = true;
		break;
	case INPUT_ESC_RI:
		screen_write_reverseindex(sctx, ictx->cell.cell.bg);
		break;
	case INPUT_ESC_DECKPAM:
		screen_write_mode_set(sctx, MODE_KEYPAD);
		break;
	case INPUT_ESC_DECKPNM:
		screen_write_mode_clear(sctx, MODE_KEYPAD);
		break;
	case INPUT_ESC_DECSC:
		input_save_state(ictx);
		break;
	case INPUT_ESC_DECRC:
		input_restore_state(ictx);
		break;
	case INPUT_ESC_DECALN:
		screen_write_alignmenttest(sctx);
		break;
	case INPUT_ESC_SCSG0_ON:
		ictx->cell.g0set = 1;
		break;
	case INPUT_ESC_SCSG0_OFF:
		ictx->cell.g0set = 0;
		break;
	case INPUT_ESC_SCSG1_ON:
		ictx->cell.g1set = 1;
		break;
	case INPUT_ESC_SCSG1_OFF:
		ictx->cell.g1set = 0;
		break;
	case INPUT_ESC_ST:
		// The string was acted on when its state was left.
		break;
	}

	// Only known sequences get here; a discarded or unknown one returned above and leaves the last
	// character repeatable.
	ictx->last = -1;
	return 0;
}
