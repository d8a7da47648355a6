// The older build's UTF-8 input. A character is collected in three parser
// states of its own, named by the continuation bytes still expected
// (utf8_three, utf8_two, utf8_one). Any byte that is not a continuation
// byte ends the character unfinished and is dropped itself, even a control
// character or the ESC that starts a sequence. In the ground state, bytes
// that cannot start a character (0x80-0xc1, 0xf5-0xff) are dropped.
//
// Whole characters at the start of what the ground state reads are still
// taken by the common short path, which does exactly what these states do
// for them.
#include "terminal/input.h"

#include "server/log.h"

extern const input_state input_state_utf8_three;
extern const input_state input_state_utf8_two;
extern const input_state input_state_utf8_one;

// Starts a character with its lead byte.
static void
input_utf8_open(input_ctx *ictx)
{
	utf8_data *ud = &ictx->utf8data;

	// The ground state hands over lead bytes only.
	if (utf8_open(ud, ictx->ch) != UTF8_MORE)
		fatalx("UTF-8 open invalid %#x", ictx->ch);
	log_debug("%s %hhu", __func__, ud->size);

	ictx->last = -1;
}

static int
input_utf8_add(input_ctx *ictx)
{
	// Only the last byte can complete or refuse a character.
	if (utf8_append(&ictx->utf8data, ictx->ch) != UTF8_MORE)
		fatalx("UTF-8 add invalid %#x", ictx->ch);
	log_debug("%s", __func__);
	return 0;
}

// The last byte: a complete, good character is written; a bad code point
// (overlong, a surrogate) or one without a width is dropped silently.
static int
input_utf8_close(input_ctx *ictx)
{
	if (utf8_append(&ictx->utf8data, ictx->ch) == UTF8_DONE)
		input_utf8_done(ictx);
	return 0;
}

int
input_top_bit_set(input_ctx *ictx)
{
	const input_state *next;

	if (ictx->ch >= 0xc2 && ictx->ch <= 0xdf)
		next = &input_state_utf8_one;
	else if (ictx->ch >= 0xe0 && ictx->ch <= 0xef)
		next = &input_state_utf8_two;
	else if (ictx->ch >= 0xf0 && ictx->ch <= 0xf4)
		next = &input_state_utf8_three;
	else
		return 0;

	// The ground state has no exit handler and these states no enter
	// handler: moving straight there is the state change.
	input_utf8_open(ictx);
	ictx->state = next;
	return 0;
}

#define INPUT_UTF8_STATE(add, next)					\
	{ 0x00, 0x7f, nullptr, &input_state_ground },			\
	{ 0x80, 0xbf, add, next },					\
	{ 0xc0, 0xff, nullptr, &input_state_ground },			\
	{ -1, -1, nullptr, nullptr }

static const input_transition input_state_utf8_three_table[] = {
	INPUT_UTF8_STATE(input_utf8_add, &input_state_utf8_two)
};
static const input_transition input_state_utf8_two_table[] = {
	INPUT_UTF8_STATE(input_utf8_add, &input_state_utf8_one)
};
static const input_transition input_state_utf8_one_table[] = {
	INPUT_UTF8_STATE(input_utf8_close, &input_state_ground)
};

const input_state input_state_utf8_three = {
	"utf8_three", nullptr, nullptr, input_state_utf8_three_table,
	INPUT_COMMON_STATES
};
const input_state input_state_utf8_two = {
	"utf8_two", nullptr, nullptr, input_state_utf8_two_table,
	INPUT_COMMON_STATES + 1
};
const input_state input_state_utf8_one = {
	"utf8_one", nullptr, nullptr, input_state_utf8_one_table,
	INPUT_COMMON_STATES + 2
};

const input_state *const input_build_states[] = {
	&input_state_utf8_three, &input_state_utf8_two, &input_state_utf8_one,
	nullptr
};
