// Bytes with the top bit set, as this build takes them in the ground state:
// one handler assembles a UTF-8 character across calls (and across reads),
// and any other byte that reaches it abandons the character (see
// input_print and input_c0_control). No parser state of its own.
#include "terminal/input.h"

int
input_top_bit_set(input_ctx *ictx)
{
	utf8_data *ud = &ictx->utf8data;

	ictx->last = -1;

	if (!ictx->utf8started) {
		if (utf8_open(ud, ictx->ch) == UTF8_MORE)
			ictx->utf8started = 1;
		return 0;
	}

	switch (utf8_append(ud, ictx->ch)) {
	case UTF8_MORE:
		return 0;
	case UTF8_ERROR:
		ictx->utf8started = 0;
		return 0;
	case UTF8_DONE:
		break;
	}
	input_utf8_done(ictx);
	return 0;
}

const input_state *const input_build_states[] = { nullptr };
