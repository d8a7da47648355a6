// The parser's machine: lifecycle, the driver loop, the buffers and their
// limits, the string timer and parameter splitting.
#include "terminal/input.h"

#include "server/log.h"
#include "server/xmalloc.h"
#include "terminal/input_pane.h"

#include <event2/event.h>

#include <emmintrin.h>

#include <climits>
#include <cstdint>
#include <cstdarg>
#include <cstring>

void
input_timer_free::operator()(event *ev) const
{
	event_free(ev);
}

static void
input_timer_stop(input_ctx *ictx)
{
	if (ictx->timer_pending) {
		event_del(ictx->timer.get());
		ictx->timer_pending = false;
	}
}

// An unterminated string is given 5 seconds, restarted by each new one.
static void
input_timer_start(input_ctx *ictx)
{
	if (ictx->timer == nullptr)
		return;
	struct timeval tv = { 5, 0 };
	event_add(ictx->timer.get(), &tv);
	ictx->timer_pending = true;
}

static void
input_timer_callback(int, short, void *arg)
{
	input_ctx *ictx = (input_ctx *)arg;

	ictx->timer_pending = false;
	input_string_expired(ictx);
}

void
input_string_expired(input_ctx *ictx)
{
	log_debug("%s: %%%u %s expired", __func__, ictx->wp->id(),
	    ictx->state->name);
	input_reset(ictx, false);
}

void
input_reset_cell(input_ctx *ictx)
{
	ictx->cell.cell = grid_default_cell;
	ictx->cell.set = 0;
	ictx->cell.g0set = ictx->cell.g1set = 0;

	ictx->old_cell = ictx->cell;
	ictx->old_cx = 0;
	ictx->old_cy = 0;
}

void
input_save_state(input_ctx *ictx)
{
	screen *s = ictx->ctx.s;

	ictx->old_cell = ictx->cell;
	ictx->old_cx = s->cx;
	ictx->old_cy = s->cy;
	ictx->old_mode = s->mode;
}

void
input_restore_state(input_ctx *ictx)
{
	screen_write_ctx *sctx = &ictx->ctx;

	ictx->cell = ictx->old_cell;
	if (ictx->old_mode & MODE_ORIGIN)
		screen_write_mode_set(sctx, MODE_ORIGIN);
	else
		screen_write_mode_clear(sctx, MODE_ORIGIN);
	screen_write_cursormove(sctx, ictx->old_cx, ictx->old_cy, false);
}

input_ctx *
input_init(input_pane *wp)
{
	input_ctx *ictx = new input_ctx;
	ictx->wp = wp;

	ictx->input_space = INPUT_BUF_START;
	ictx->input_buf.reserve(INPUT_BUF_START);

	event_base *base = wp->event_loop();
	if (base != nullptr)
		ictx->timer.reset(evtimer_new(base, input_timer_callback, ictx));

	input_reset(ictx, false);
	return ictx;
}

void
input_free(input_ctx *ictx)
{
	if (ictx == nullptr)
		return;
	input_timer_stop(ictx);
	delete ictx;
}

void
input_reset(input_ctx *ictx, bool clear)
{
	screen_write_ctx *sctx = &ictx->ctx;
	input_pane *wp = ictx->wp;

	input_reset_cell(ictx);

	if (clear) {
		screen_write_start(sctx, wp->mode_active() ? nullptr : wp->pane(),
		    wp->base());
		screen_write_reset(sctx);
		screen_write_stop(sctx);
	}

	input_clear(ictx);
	ictx->last = -1;
	ictx->state = &input_state_ground;
	input_ground(ictx);
	ictx->flags = 0;
	ictx->utf8started = 0;
}

const std::string &
input_pending(const input_ctx *ictx)
{
	return ictx->since_ground;
}

static void
input_set_state(input_ctx *ictx, const input_transition *itr)
{
	if (ictx->state->exit != nullptr)
		ictx->state->exit(ictx);
	ictx->state = itr->state;
	if (ictx->state->enter != nullptr)
		ictx->state->enter(ictx);
}

// Where the stretch of printable ASCII (0x20-0x7e) starting at off ends.
// Sixteen bytes at a time with SSE2 (always there on x86-64): a printable
// byte plus 0x60 is 0x80-0xde, exactly the values below -33 read as signed
// bytes, so one add and one compare test sixteen bytes.
static inline size_t
input_printable_end(const u_char *buf, size_t off, size_t len)
{
	const __m128i shift = _mm_set1_epi8(0x60);
	const __m128i limit = _mm_set1_epi8(-33);

	while (len - off >= 16) {
		__m128i x = _mm_loadu_si128((const __m128i *)(buf + off));
		__m128i in = _mm_cmplt_epi8(_mm_add_epi8(x, shift), limit);
		u_int out = ~_mm_movemask_epi8(in) & 0xffff;
		if (out != 0)
			return off + __builtin_ctz(out);
		off += 16;
	}

	// The tail, eight bytes at a time: a byte is out of the range when
	// subtracting 0x20 borrows (below 0x20) or adding 1 carries into the
	// top bit (0x7f and up).
	const uint64_t ones = 0x0101010101010101ULL;
	const uint64_t highs = 0x8080808080808080ULL;
	while (len - off >= 8) {
		uint64_t x;
		memcpy(&x, buf + off, sizeof x);
		uint64_t low = (x - 0x20 * ones) & ~x;
		uint64_t high = (x + ones) | x;
		uint64_t out = (low | high) & highs;
		// A borrow or carry only ever marks bytes after the first one
		// out of range wrongly, never before it: the lowest mark (the
		// first byte in memory) is exact.
		if (out != 0)
			return off + __builtin_ctzll(out) / 8;
		off += 8;
	}
	while (off < len && (u_char)(buf[off] - 0x20) < 0x5f)
		off++;
	return off;
}

// A whole control sequence found in this read is taken without walking the
// state machine a byte at a time (input_csi_read), except while the log is
// open: the machine logs each step.
static size_t
input_csi_whole(input_ctx *ictx, const u_char *buf, size_t len)
{
	if (len < 3 || buf[1] != '[' || log_enabled())
		return 0;

	// The commonest of all, the attributes reset (CSI m or CSI 0 m), is
	// taken here.
	size_t reset = buf[2] == 'm' ? 3 : 0;
	if (reset == 0 && buf[2] == '0' && len > 3 && buf[3] == 'm')
		reset = 4;
	if (reset != 0) {
		ictx->cell.cell = grid_default_cell;
		ictx->ch = 'm';
		ictx->last = -1;
		return reset;
	}
	size_t used = input_sgr_memo_take(ictx, buf, len);
	if (used != 0)
		return used;
	return input_csi_read(ictx, buf, len);
}

// Takes what the ground state sees most from the start of buf (len bytes,
// at least one) by a short path, as the state machine would take it byte by
// byte: a stretch of printable text, a whole UTF-8 character, the control
// characters on every line, a whole control sequence. Returns the bytes
// taken, or 0 to leave the first byte to the state machine.
static inline size_t
input_ground_whole(input_ctx *ictx, const u_char *buf, size_t len)
{
	u_char ch = buf[0];

	// Printable text goes straight to the write context, as long
	// a stretch as there is.
	if ((u_char)(ch - 0x20) < 0x5f) {
		size_t end = input_printable_end(buf, 1, len);
		input_print_text(ictx, buf, end);
		return end;
	}

	// A whole UTF-8 character is decoded in one step rather than a byte
	// at a time through the state machine (which still takes one cut
	// short by the end of the read, or bad, or a lead byte while one is
	// being assembled).
	// It is taken straight into the cell (which a character that cannot be
	// taken leaves alone), and the parser left as input_top_bit_set leaves
	// it after the same bytes one at a time.
	if (ch >= 0xc2 && !ictx->utf8started) {
		// A stretch of them goes in one call; the cell is left holding
		// the last, as it would one at a time.
		size_t used = screen_write_collect_utf8_text(&ictx->ctx,
		    &ictx->cell.cell, buf, len);
		if (used != 0) {
			ictx->ch = buf[used - 1];
			ictx->last = -1;
			return used;
		}
		if (utf8_take(&ictx->cell.cell.data, buf, len, &used)) {
			ictx->ch = buf[used - 1];
			ictx->last = -1;
			screen_write_collect_utf8(&ictx->ctx, &ictx->cell.cell);
			return used;
		}
	}

	switch (ch) {
	case '\r':
	case '\n':
	case '\b':
	case '\t':
		// CR and LF end every line, BS and HT are common in output:
		// straight to their handler, without the state table and the
		// handler's log.
		ictx->ch = ch;
		input_c0_control(ictx);
		return 1;
	case '\033':
		return input_csi_whole(ictx, buf, len);
	}
	return 0;
}

void
input_parse_buffer(input_ctx *ictx, const u_char *buf, size_t len)
{
	input_pane *wp = ictx->wp;
	screen_write_ctx *sctx = &ictx->ctx;

	if (len == 0)
		return;
	wp->output(buf, len);

	// While a mode is shown the screen still changes, but no terminal is
	// drawn on.
	screen_write_start(sctx, wp->mode_active() ? nullptr : wp->pane(),
	    wp->base());

	// The bytes themselves stay out of the log: they may carry clipboard
	// contents.
	log_debug("%s: %%%u %s, %zu bytes", __func__, wp->id(),
	    ictx->state->name, len);

	size_t off = 0;
	while (off < len) {
		// Short paths end in the ground state: stay on them until a
		// byte needs the state machine.
		if (ictx->state == &input_state_ground) {
			size_t used;
			while (off < len && (used = input_ground_whole(ictx,
			    buf + off, len - off)) != 0)
				off += used;
			if (off == len)
				break;
		}

		ictx->ch = buf[off++];
		const input_transition *itr = input_transition_find(ictx->state,
		    ictx->ch);

		if (itr->handler != nullptr && itr->handler(ictx) != 0)
			continue;

		if (itr->state != nullptr) {
			input_set_state(ictx, itr);
		}

		// Keep the unfinished sequence for clients that attach now.
		if (ictx->state != &input_state_ground &&
		    ictx->since_ground.size() < INPUT_BUF_LIMIT)
			ictx->since_ground += (char)ictx->ch;
	}

	screen_write_stop(sctx);
}

void
input_reply(input_ctx *ictx, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	std::string reply = xvstrformat(fmt, ap);
	va_end(ap);

	ictx->wp->reply(reply.data(), reply.size());
}

void
input_clear(input_ctx *ictx)
{
	input_timer_stop(ictx);

	ictx->interm_buf[0] = '\0';
	ictx->interm_len = 0;

	ictx->param_buf[0] = '\0';
	ictx->param_len = 0;

	ictx->input_buf.clear();
	ictx->input_end = INPUT_END_ST;

	ictx->flags &= ~INPUT_DISCARD;
}

void
input_ground(input_ctx *ictx)
{
	input_timer_stop(ictx);
	ictx->since_ground.clear();

	if (ictx->input_space > INPUT_BUF_START) {
		ictx->input_space = INPUT_BUF_START;
		std::string().swap(ictx->input_buf);
		ictx->input_buf.reserve(INPUT_BUF_START);
	}
}

int
input_intermediate(input_ctx *ictx)
{
	if (ictx->interm_len == sizeof ictx->interm_buf - 1)
		ictx->flags |= INPUT_DISCARD;
	else {
		ictx->interm_buf[ictx->interm_len++] = ictx->ch;
		ictx->interm_buf[ictx->interm_len] = '\0';
	}
	return 0;
}

int
input_parameter(input_ctx *ictx)
{
	if (ictx->param_len == sizeof ictx->param_buf - 1)
		ictx->flags |= INPUT_DISCARD;
	else {
		ictx->param_buf[ictx->param_len++] = ictx->ch;
		ictx->param_buf[ictx->param_len] = '\0';
	}
	return 0;
}

// Collects a byte of a string; the buffer doubles as needed up to 1 MiB,
// after which the string is thrown away when it ends.
int
input_input(input_ctx *ictx)
{
	size_t available = ictx->input_space;

	while (ictx->input_buf.size() + 1 >= available) {
		available *= 2;
		if (available > INPUT_BUF_LIMIT) {
			ictx->flags |= INPUT_DISCARD;
			return 0;
		}
		ictx->input_space = available;
	}
	ictx->input_buf += (char)ictx->ch;
	return 0;
}

int
input_end_bel(input_ctx *ictx)
{
	log_debug("%s", __func__);
	ictx->input_end = INPUT_END_BEL;
	return 0;
}

static void
input_enter_string(input_ctx *ictx, const char *name)
{
	log_debug("%s", name);
	input_clear(ictx);
	input_timer_start(ictx);
	ictx->last = -1;
}

void
input_enter_dcs(input_ctx *ictx)
{
	input_enter_string(ictx, __func__);
}

void
input_enter_osc(input_ctx *ictx)
{
	input_enter_string(ictx, __func__);
}

void
input_enter_apc(input_ctx *ictx)
{
	input_enter_string(ictx, __func__);
}

void
input_enter_rename(input_ctx *ictx)
{
	input_enter_string(ictx, __func__);
}

// Splits the parameters at ";": an empty field is missing, one holding
// ":" is kept as a string, any other must be a number from 0 to INT_MAX.
// False drops the sequence: a bad number, or more parameters than the list
// holds.
static bool
input_split(input_ctx *ictx)
{
	const u_int size = sizeof ictx->param_list / sizeof ictx->param_list[0];
	const u_char *p = ictx->param_buf, *end = p + ictx->param_len;

	ictx->param_list_len = 0;
	if (p == end)
		return true;

	for (;;) {
		input_param *ip = &ictx->param_list[ictx->param_list_len];
		const u_char *field = p;
		long long n = 0;
		bool colon = false;
		for (; p != end && *p != ';'; p++) {
			if (*p == ':')
				colon = true;
			else if (n <= INT_MAX)
				n = n * 10 + (*p - '0');
		}

		if (p == field)
			ip->type = INPUT_MISSING;
		else if (colon) {
			ip->type = INPUT_STRING;
			ip->str.assign((const char *)field, p - field);
		} else {
			if (n > INT_MAX)
				return false;
			ip->type = INPUT_NUMBER;
			ip->num = n;
		}
		if (++ictx->param_list_len == size)
			return false;

		if (p == end)
			break;
		p++;
	}

	if (log_enabled()) {
		for (u_int i = 0; i < ictx->param_list_len; i++) {
			const input_param *ip = &ictx->param_list[i];
			if (ip->type == INPUT_MISSING)
				log_debug("parameter %u: missing", i);
			else if (ip->type == INPUT_STRING)
				log_debug("parameter %u: string %s", i,
				    ip->str.c_str());
			else
				log_debug("parameter %u: number %d", i, ip->num);
		}
	}
	return true;
}

int
input_get(const input_ctx *ictx, u_int validx, int minval, int defval)
{
	if (validx >= ictx->param_list_len)
		return defval;
	const input_param *ip = &ictx->param_list[validx];
	if (ip->type == INPUT_MISSING)
		return defval;
	if (ip->type == INPUT_STRING)
		return -1;
	return ip->num < minval ? minval : ip->num;
}

// Used by the CSI dispatcher: split and look up, or log and give up.
static void
input_csi_log(const input_ctx *ictx)
{
	if (log_enabled())
		log_debug("input_csi_dispatch: '%c' \"%s\" \"%s\"", ictx->ch,
		    ictx->interm_buf, ictx->param_buf);
}

const input_table_entry *
input_csi_lookup(input_ctx *ictx)
{
	input_csi_log(ictx);
	if (!input_split(ictx))
		return nullptr;
	const input_table_entry *entry = input_table_find(ictx,
	    input_csi_table, input_csi_table_size);
	if (entry == nullptr)
		log_debug("input_csi_dispatch: unknown '%c'", ictx->ch);
	return entry;
}
