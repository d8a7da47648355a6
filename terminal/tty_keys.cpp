// Reading a client's terminal: the key tree and the parser.
#include "terminal/tty_keys.h"

#include "commands/key_string.h"
#include "server/log.h"
#include "server/options.h"
#include "server/paste.h"
#include "server/proc.h"
#include "server/server_client.h"
#include "terminal/base64.h"
#include "terminal/tty.h"
#include "terminal/utf8.h"
#include "terminal/xterm_keys.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Turns raw terminal input into key events. tty_keys_build fills a search tree with byte
// sequences, and the read callback appends input to a buffer and runs tty_keys_next until it
// returns 0. Each pass tries clipboard and attribute replies, then mouse reports, then the tree,
// xterm-style keys, UTF-8 and finally a single byte. A possibly unfinished sequence stays in the
// buffer while the escape timer runs. TTY_KEYTIMER marks that wait, and once the timer has fired
// the same bytes are parsed again as they stand. Finished input is drained before the client sees
// its event.
struct tty_default_key_raw {
	const char *string;
	key_code key;
};

// Sequences every terminal may send, whatever its description says.
const tty_default_key_raw tty_default_raw_keys[] = {
	// The application keypad.
	{ "\033Oo", KEYC_KP_SLASH }, { "\033Oj", KEYC_KP_STAR },
	{ "\033Om", KEYC_KP_MINUS }, { "\033Ow", KEYC_KP_SEVEN },
	{ "\033Ox", KEYC_KP_EIGHT }, { "\033Oy", KEYC_KP_NINE },
	{ "\033Ok", KEYC_KP_PLUS }, { "\033Ot", KEYC_KP_FOUR },
	{ "\033Ou", KEYC_KP_FIVE }, { "\033Ov", KEYC_KP_SIX },
	{ "\033Oq", KEYC_KP_ONE }, { "\033Or", KEYC_KP_TWO },
	{ "\033Os", KEYC_KP_THREE }, { "\033OM", KEYC_KP_ENTER },
	{ "\033Op", KEYC_KP_ZERO }, { "\033On", KEYC_KP_PERIOD },

	// Cursor keys in both modes.
	{ "\033OA", KEYC_UP }, { "\033OB", KEYC_DOWN },
	{ "\033OC", KEYC_RIGHT }, { "\033OD", KEYC_LEFT },
	{ "\033[A", KEYC_UP }, { "\033[B", KEYC_DOWN },
	{ "\033[C", KEYC_RIGHT }, { "\033[D", KEYC_LEFT },

	{ "\033OH", KEYC_HOME }, { "\033OF", KEYC_END },
	{ "\033[H", KEYC_HOME }, { "\033[F", KEYC_END },

	// rxvt's modified cursor keys.
	{ "\033Oa", KEYC_UP | KEYCODE_CTRL },
	{ "\033Ob", KEYC_DOWN | KEYCODE_CTRL },
	{ "\033Oc", KEYC_RIGHT | KEYCODE_CTRL },
	{ "\033Od", KEYC_LEFT | KEYCODE_CTRL },
	{ "\033[a", KEYC_UP | KEYCODE_SHIFT },
	{ "\033[b", KEYC_DOWN | KEYCODE_SHIFT },
	{ "\033[c", KEYC_RIGHT | KEYCODE_SHIFT },
	{ "\033[d", KEYC_LEFT | KEYCODE_SHIFT },

	// rxvt's modified function and editing keys.
#define TTY_KEYS_RXVT(suffix, mod) \
	{ "\033[11" suffix, KEYC_F1 | (mod) }, \
	{ "\033[12" suffix, KEYC_F2 | (mod) }, \
	{ "\033[13" suffix, KEYC_F3 | (mod) }, \
	{ "\033[14" suffix, KEYC_F4 | (mod) }, \
	{ "\033[15" suffix, KEYC_F5 | (mod) }, \
	{ "\033[17" suffix, KEYC_F6 | (mod) }, \
	{ "\033[18" suffix, KEYC_F7 | (mod) }, \
	{ "\033[19" suffix, KEYC_F8 | (mod) }, \
	{ "\033[20" suffix, KEYC_F9 | (mod) }, \
	{ "\033[21" suffix, KEYC_F10 | (mod) }, \
	{ "\033[23" suffix, KEYC_F11 | (mod) }, \
	{ "\033[24" suffix, KEYC_F12 | (mod) }, \
	{ "\033[2" suffix, KEYC_IC | (mod) }, \
	{ "\033[3" suffix, KEYC_DC | (mod) }, \
	{ "\033[7" suffix, KEYC_HOME | (mod) }, \
	{ "\033[8" suffix, KEYC_END | (mod) }, \
	{ "\033[6" suffix, KEYC_NPAGE | (mod) }, \
	{ "\033[5" suffix, KEYC_PPAGE | (mod) }
	TTY_KEYS_RXVT("^", KEYCODE_CTRL),
	TTY_KEYS_RXVT("$", KEYCODE_SHIFT),
	TTY_KEYS_RXVT("@", KEYCODE_CTRL | KEYCODE_SHIFT),
#undef TTY_KEYS_RXVT

	// Focus and bracketed paste.
	{ "\033[I", KEYC_FOCUS_IN }, { "\033[O", KEYC_FOCUS_OUT },
	{ "\033[200~", KEYC_PASTE_START }, { "\033[201~", KEYC_PASTE_END },
};
// The count is 16 keypad entries, 12 for the cursor keys with Home and End, 8 modified cursor
// keys, 54 from the macro (18 keys for each of 3 suffixes) and 4 for focus and paste. Adding or
// removing an entry means changing it.
static_assert(std::size(tty_default_raw_keys) == 94);

struct tty_default_key_code {
	const char *name;	// capability
	key_code key;
};

// Keys taken from the terminal's description when it has them.
std::vector<tty_default_key_code>
tty_default_code_keys_make()
{
	std::vector<tty_default_key_code> keys;
	static const key_code fkeys[] = {
		KEYC_F1, KEYC_F2, KEYC_F3, KEYC_F4, KEYC_F5, KEYC_F6,
		KEYC_F7, KEYC_F8, KEYC_F9, KEYC_F10, KEYC_F11, KEYC_F12,
	};
	// One modifier set for each block of twelve function keys, in the order the kf numbers run.
	static const key_code fmods[] = {
		0, KEYCODE_SHIFT, KEYCODE_CTRL, KEYCODE_CTRL | KEYCODE_SHIFT,
		KEYCODE_META, KEYCODE_META | KEYCODE_SHIFT,
	};
	// Static because the returned entries keep pointers to these names. Five bytes hold the
	// longest one, "kf63", and its terminator.
	static char names[63][5];
	for (u_int i = 0; i < 63; i++) {
		snprintf(names[i], sizeof names[i], "kf%u", i + 1);
		// kf1 to kf12 are plain. For kf13, i is 12, which gives block 1 and key 0: F1 with Shift.
		// For kf63, i is 62, which gives block 5 and key 2: F3 with Meta and Shift.
		key_code mod = fmods[i / 12];
		keys.push_back({ names[i], fkeys[i % 12] | mod |
		    (mod != 0 ? KEYCODE_XTERM : 0) });
	}
	const tty_default_key_code plain[] = {
		{ "kich1", KEYC_IC }, { "kdch1", KEYC_DC },
		{ "khome", KEYC_HOME }, { "kend", KEYC_END },
		{ "knp", KEYC_NPAGE }, { "kpp", KEYC_PPAGE },
		{ "kcbt", KEYC_BTAB }, { "kcuu1", KEYC_UP },
		{ "kcud1", KEYC_DOWN }, { "kcub1", KEYC_LEFT },
		{ "kcuf1", KEYC_RIGHT },
	};
	keys.insert(keys.end(), std::begin(plain), std::end(plain));

	static const struct {
		const char *base;
		key_code key;
	} bases[] = {
		{ "DC", KEYC_DC }, { "DN", KEYC_DOWN }, { "END", KEYC_END },
		{ "HOM", KEYC_HOME }, { "IC", KEYC_IC }, { "LFT", KEYC_LEFT },
		{ "NXT", KEYC_NPAGE }, { "PRV", KEYC_PPAGE },
		{ "RIT", KEYC_RIGHT }, { "UP", KEYC_UP },
	};
	static const key_code bmods[] = {
		KEYCODE_SHIFT, KEYCODE_META, KEYCODE_META | KEYCODE_SHIFT,
		KEYCODE_CTRL, KEYCODE_CTRL | KEYCODE_SHIFT,
		KEYCODE_CTRL | KEYCODE_META,
	};
	// Runs parallel to bmods: no suffix is Shift, 3 is Meta, and so on, so kDC5 is Delete with
	// Ctrl. The two arrays must keep the same order and length.
	static const char *bsuffix[] = { "", "3", "4", "5", "6", "7" };
	static char bnames[10][6][8];
	for (u_int i = 0; i < 10; i++) {
		for (u_int j = 0; j < 6; j++) {
			snprintf(bnames[i][j], sizeof bnames[i][j], "k%s%s",
			    bases[i].base, bsuffix[j]);
			keys.push_back({ bnames[i][j], bases[i].key |
			    bmods[j] | KEYCODE_XTERM });
		}
	}
	keys.push_back({ "kind", KEYC_DOWN | KEYCODE_SHIFT | KEYCODE_XTERM });
	keys.push_back({ "kri", KEYC_UP | KEYCODE_SHIFT | KEYCODE_XTERM });
	return keys;
}

struct tty_code_key {
	int code;
	key_code key;
};

// The description's keys by capability code, resolved once from the fixed
// capability table.
const std::vector<tty_code_key> &
tty_default_code_keys()
{
	// Built on the first call and shared by every terminal afterwards, so the name comparisons
	// below are paid for once.
	static const std::vector<tty_code_key> keys = [] {
		std::vector<tty_code_key> out;
		for (const auto &k : tty_default_code_keys_make()) {
			for (u_int code = 0; code < TTY_TERM_NCODES; code++) {
				// A name missing from the capability table matches nothing and is left out without
				// an error.
				if (strcmp(tty_term_codes[code].name,
				    k.name) == 0) {
					out.push_back({ (int)code, k.key });
					break;
				}
			}
		}
		return out;
	}();
	return keys;
}

// A key for the log: special keys by name, typed text only by length.
std::string
tty_keys_log_name(key_code key, size_t size)
{
	// This mask keeps the key code and removes the modifiers, so a modified special key still
	// falls in the named range.
	key_code bare = key & KEYCODE_MASK_MODIFIERS;
	if (bare >= KEYCODE_BASE && bare < KEYCODE_USER + KEYCODE_USER_COUNT)
		return key_string_lookup_key(key);
	return "key (" + std::to_string(size) + " bytes)";
}

const tty_key *
tty_keys_find1(const tty_key *tk, const char *buf, size_t len, size_t *size)
{
	// Left and right moves try another candidate for the same input byte. Only a match consumes a
	// byte and adds to *size, which therefore ends as the number of bytes matched.
	while (tk != nullptr && len != 0) {
		// Compared as signed bytes: only the order matters, and it is
		// the same for insertion and lookup.
		signed char ch = (signed char)*buf;
		if (ch < (signed char)tk->ch) {
			tk = tk->left.get();
			continue;
		}
		if (ch > (signed char)tk->ch) {
			tk = tk->right.get();
			continue;
		}
		buf++;
		len--;
		(*size)++;
		// Input ended on this node. It is returned even without a key, so that the caller can tell
		// the start of a longer sequence from a mismatch.
		if (len == 0)
			return tk;
		// Nothing longer exists in the tree, so a key here is complete although more input
		// follows. The bytes after it are left for the next key.
		if (tk->next == nullptr)
			return tk->key != KEYCODE_UNKNOWN ? tk : nullptr;
		tk = tk->next.get();
	}
	return nullptr;
}

const tty_key *
tty_keys_find(tty *tty, const char *buf, size_t len, size_t *size)
{
	*size = 0;
	return tty_keys_find1(tty->key_tree.get(), buf, len, size);
}

void
tty_keys_add1(std::unique_ptr<tty_key> *slot, const char *s, key_code key)
{
	for (;;) {
		// Missing nodes are created on the way down. A new node holds the current byte, so the
		// comparison below matches it at once and moves on to the next byte.
		if (*slot == nullptr) {
			*slot = std::make_unique<tty_key>();
			(*slot)->ch = (u_char)*s;
		}
		tty_key *tk = slot->get();
		signed char ch = (signed char)*s;
		if (ch < (signed char)tk->ch)
			slot = &tk->left;
		else if (ch > (signed char)tk->ch)
			slot = &tk->right;
		else if (s[1] == '\0') {
			// Adding the same sequence again overwrites its key, so the last addition wins.
			tk->key = key;
			return;
		} else {
			s++;
			slot = &tk->next;
		}
	}
}

} // namespace

void
tty_keys_add(tty *tty, const char *s, key_code key)
{
	// An empty string has no last byte to carry the key, and tty_keys_add1 would read past its
	// terminator.
	if (*s == '\0')
		return;
	size_t size;
	const tty_key *tk = tty_keys_find(tty, s, strlen(s), &size);
	// The lookup can also stop at a shorter key or at a node without one, so both the length and
	// the key are checked. The result only chooses the word in the log line.
	bool found = tk != nullptr && size == strlen(s) &&
	    tk->key != KEYCODE_UNKNOWN;
	if (log_enabled()) {
		std::string vis = utf8_stravis(s, 0);
		log_debug("%s key %s: 0x%llx (%s)", found ? "replacing" : "new",
		    vis.c_str(), (unsigned long long)key,
		    key_string_lookup_key(key).c_str());
	}
	tty_keys_add1(&tty->key_tree, s, key);
}

void
tty_keys_free(tty *tty)
{
	tty->key_tree.reset();
}

void
tty_keys_build(tty *tty)
{
	tty_keys_free(tty);

	// The order sets precedence: the description's keys replace fixed sequences with the same
	// bytes, and user-keys replace both.
	for (const auto &raw : tty_default_raw_keys)
		tty_keys_add(tty, raw.string, raw.key);
	if (tty->term != nullptr) {
		for (const auto &ck : tty_default_code_keys()) {
			const char *s = tty_term_string(tty->term, ck.code);
			if (*s != '\0')
				tty_keys_add(tty, s, ck.key);
		}
	}

	options_entry *o = options_get(global_options, "user-keys");
	if (o != nullptr) {
		for (options_array_item *a = options_array_first(o);
		    a != nullptr; a = options_array_next(a)) {
			u_int i = options_array_item_index(a);
			const std::string &s = a->value.string;
			// The bound keeps user keys inside their own code range, which tty_keys_log_name also
			// relies on.
			if (!s.empty() && i < KEYCODE_USER_COUNT)
				tty_keys_add(tty, s.c_str(), KEYCODE_USER + i);
		}
	}
}

// A plain tree lookup: a sequence that only begins a longer one also gives KEYCODE_UNKNOWN, with
// the matched bytes counted in *size.
key_code
tty_keys_lookup(tty *tty, const char *buf, size_t len, size_t *size)
{
	const tty_key *tk = tty_keys_find(tty, buf, len, size);
	return tk != nullptr ? tk->key : KEYCODE_UNKNOWN;
}

namespace {

// One key from the start of buf: 0 complete, 1 maybe incomplete, -1 none.
int
tty_keys_next1(tty *tty, const char *buf, size_t len, key_code *key,
    size_t *size, bool expired)
{
	const tty_key *tk = tty_keys_find(tty, buf, len, size);
	if (tk != nullptr && tk->key != KEYCODE_UNKNOWN) {
		// A node with a continuation is only returned when the input ended on it. The shorter key
		// is held back until the delay has expired, since the next byte may extend it.
		if (tk->next != nullptr && !expired)
			return 1;
		*key = tk->key;
		return 0;
	}
	// All of buf starts a longer known sequence: wait for the rest.
	if (tk != nullptr && *size == len && !expired)
		return 1;

	// Modified keys that carry their modifier as a parameter are matched by pattern here, not
	// stored in the tree.
	switch (xterm_keys_find(buf, len, size, key)) {
	case 0:
		return 0;
	case 1:
		if (!expired)
			return 1;
		break;
	}

	utf8_data ud;
	// ASCII bytes also leave here with -1; tty_keys_next then takes them as single-byte keys.
	if (utf8_open(&ud, (u_char)*buf) != UTF8_MORE)
		return -1;
	*size = ud.size;
	// With 0xC3 alone in the buffer the character needs two bytes, so the parser waits. After the
	// delay the byte is given up as UTF-8.
	if (len < ud.size)
		return expired ? -1 : 1;
	utf8_state more = UTF8_MORE;
	for (size_t i = 1; i < ud.size; i++)
		more = utf8_append(&ud, (u_char)buf[i]);
	wchar_t wc;
	// *size already holds the full sequence length here, but on -1 the caller sets its own size,
	// so a malformed character loses only its first byte.
	if (more != UTF8_DONE || utf8_combine(&ud, &wc) != UTF8_DONE)
		return -1;
	*key = (key_code)wc;
	return 0;
}

// How a reply or report at the start of the buffer ended: consumed (with
// its size), maybe incomplete, or not one at all.
enum class tty_reply { consumed, partial, none };

// A prefix of the introducer is incomplete; anything else that differs is
// not this reply.
tty_reply
tty_keys_introducer(std::string_view buf, std::string_view intro)
{
	// Only the bytes both have are compared. ESC [ against ESC [ < is partial, while ESC [ A
	// against ESC [ < is none.
	size_t n = std::min(buf.size(), intro.size());
	if (buf.substr(0, n) != intro.substr(0, n))
		return tty_reply::none;
	return buf.size() < intro.size() ? tty_reply::partial :
	    tty_reply::consumed;
}

// ESC ] 52 ; selection ; base64 BEL (or ESC \): the terminal's clipboard.
tty_reply
tty_keys_clipboard(tty *tty, std::string_view buf, size_t *size)
{
	tty_reply r = tty_keys_introducer(buf, "\033]52;");
	if (r != tty_reply::consumed)
		return r;

	// Starts behind the five introducer bytes, so reading buf[end - 1] below is within bounds from
	// the first step.
	size_t end = 5, term = 0;
	for (; end < buf.size(); end++) {
		if (buf[end] == '\007') {
			term = 1;
			break;
		}
		if (buf[end] == '\\' && buf[end - 1] == '\033') {
			term = 1;
			// Steps back onto the ESC, so that end marks the first terminator byte in both forms:
			// one byte is then added to the size for BEL and two for ESC \.
			end--;
			break;
		}
	}
	if (term == 0)
		return tty_reply::partial;
	*size = buf[end] == '\007' ? end + 1 : end + 2;

	// For ESC ] 52 ; c ; aGk= BEL, end is 11 and the size 12. The data is "c;aGk=", and removing
	// the selection leaves "aGk=", which decodes to "hi".
	std::string_view data = buf.substr(5, end - 5);
	size_t semi = data.find(';');
	if (semi == std::string_view::npos)
		return tty_reply::consumed;
	data.remove_prefix(semi + 1);
	if (data.empty())
		return tty_reply::consumed;

	std::string out(data.size() * 3 / 4 + 3, '\0');
	ssize_t n = base64_decode(data, (u_char *)out.data(), out.size());
	// Data that does not decode is still consumed, otherwise the reply would be parsed as typed
	// keys.
	if (n <= 0)
		return tty_reply::consumed;
	out.resize(n);
	// Clipboard contents are the user's: only their size is logged.
	log_debug("%s: %zu bytes", "tty_keys_clipboard", out.size());
	paste_add(nullptr, std::move(out));
	(void)tty;
	return tty_reply::consumed;
}

// A reply ESC [ intro ... final of at most 62 bytes between: the text
// between the introducer and the final byte, in *text.
tty_reply
tty_keys_reply_text(std::string_view buf, std::string_view intro,
    char final, std::string_view *text, size_t *size)
{
	tty_reply r = tty_keys_introducer(buf, intro);
	if (r != tty_reply::consumed)
		return r;
	size_t i = intro.size();
	for (; i < buf.size() && i - intro.size() < 63; i++) {
		if (buf[i] == final)
			break;
	}
	// Tested before the end of the buffer, so input without the final byte stops being held back
	// once 63 bytes have followed the introducer.
	if (i - intro.size() >= 63)
		return tty_reply::none;
	if (i == buf.size())
		return tty_reply::partial;
	*text = buf.substr(intro.size(), i - intro.size());
	*size = i + 1;
	return tty_reply::consumed;
}

// The model the parameters of a device-attributes reply name: the first is
// the class, and for the first models the second tells them apart.
static tty_model
tty_keys_model(const std::vector<int> &p)
{
	// A missing second parameter counts as 0, so a reply of just 1 gives vt101 while 1;2 gives
	// vt100. p must not be empty; the caller's loop adds at least one entry.
	int second = p.size() > 1 ? p[1] : 0;
	switch (p[0]) {
	case 1:
		if (second == 2)
			return tty_model::vt100;
		if (second == 0)
			return tty_model::vt101;
		break;
	case 6:
		return tty_model::vt102;
	case 62:
		return tty_model::vt220;
	case 63:
		return tty_model::vt320;
	case 64:
		return tty_model::vt420;
	}
	return tty_model::unknown;
}

// ESC [ ? ... c: the terminal's device attributes.
tty_reply
tty_keys_device_attributes(tty *tty, std::string_view buf, size_t *size)
{
	// One reply is accepted per terminal. Later input of the same form goes on to the key parser.
	if (tty->flags & TTY_HAVEDA)
		return tty_reply::none;
	std::string_view text;
	tty_reply r = tty_keys_reply_text(buf, "\033[?", 'c', &text, size);
	if (r != tty_reply::consumed)
		return r;

	std::vector<int> p;
	while (true) {
		size_t semi = text.find(';');
		std::string_view part = text.substr(0, semi);
		int n = 0;
		bool ok = !part.empty();
		for (char ch : part) {
			// The limit is checked before each multiplication, so n cannot overflow an int however
			// many digits arrive.
			if (ch < '0' || ch > '9' || n > 100000) {
				ok = false;
				break;
			}
			n = n * 10 + (ch - '0');
		}
		// An empty or malformed parameter becomes 0 instead of being dropped, which keeps the
		// later ones at their positions.
		p.push_back(ok ? n : 0);
		if (semi == std::string_view::npos)
			break;
		text.remove_prefix(semi + 1);
	}

	if (!p.empty() && p[0] == 64)
		tty_set_type(tty, TERM_DECSLRM | TERM_DECFRA);
	tty->model = tty_keys_model(p);
	for (size_t i = 1; i < p.size(); i++)
		log_debug("%s: DA feature: %d", tty->c->name.c_str(), p[i]);
	log_debug("%s: received DA (%zu bytes)", tty->c->name.c_str(), *size);
	tty->flags |= TTY_HAVEDA;
	return tty_reply::consumed;
}

// ESC [ ... n naming the terminal: ITERM2 or another of us.
tty_reply
tty_keys_device_status(tty *tty, std::string_view buf, size_t *size)
{
	if (tty->flags & TTY_HAVEDSR)
		return tty_reply::none;
	// ESC [ also starts the cursor keys. Without this test ESC [ A would be held back while
	// waiting for an n.
	if (buf.size() >= 3 && buf[2] != 'I' && buf[2] != 'F')
		return tty_reply::none;
	std::string_view text;
	tty_reply r = tty_keys_reply_text(buf, "\033[", 'n', &text, size);
	if (r != tty_reply::consumed)
		return r;

	if (text.starts_with("ITERM2 ")) {
		tty_set_type(tty, TERM_256COLOURS | TERM_DECSLRM |
		    TERM_RGBCOLOURS);
	} else if (text.starts_with("FERL "))
		tty_set_type(tty, TERM_256COLOURS | TERM_RGBCOLOURS);
	if (log_enabled()) {
		std::string vis = utf8_stravis(text, 0);
		log_debug("%s: received DSR %s", tty->c->name.c_str(),
		    vis.c_str());
	}
	// Set for an unrecognised name too, so the next sequence of this form is not taken as a reply.
	tty->flags |= TTY_HAVEDSR;
	return tty_reply::consumed;
}

// The position in a report, from its X10 byte.
u_int
tty_keys_mouse_coordinate(u_char ch)
{
	// X10 positions count from 1 and are sent with 32 added: byte 33 is position 0 and byte 65 is
	// position 32.
	return ch > 32 ? ch - 33 : 256 - ch;
}

// X10 (ESC [ M b x y) and SGR (ESC [ < b ; x ; y M|m) mouse reports.
// *discard is set for a report that is consumed but gives no key.
tty_reply
tty_keys_mouse(tty *tty, std::string_view buf, size_t *size, mouse_event *m,
    bool *discard)
{
	u_int x, y, b, sgr_b = 0;
	u_char sgr_type = ' ';
	*discard = false;

	tty_reply r = tty_keys_introducer(buf, "\033[M");
	if (r == tty_reply::partial)
		return r;
	if (r == tty_reply::consumed) {
		// The X10 form has a fixed length of six bytes: the introducer, then one byte each for
		// button, x and y.
		if (buf.size() < 6)
			return tty_reply::partial;
		*size = 6;
		if (log_enabled())
			log_debug("%s: mouse input (6 bytes)",
			    tty->c->name.c_str());
		if ((u_char)buf[3] < 32)
			return tty_reply::none;
		b = (u_char)buf[3] - 32;
		x = tty_keys_mouse_coordinate((u_char)buf[4]);
		y = tty_keys_mouse_coordinate((u_char)buf[5]);
	} else {
		r = tty_keys_introducer(buf, "\033[<");
		if (r != tty_reply::consumed)
			return r;
		u_int v[3] = {};
		size_t i = 3;
		for (u_int field = 0; field < 3; field++) {
			bool digits = false;
			for (;; i++) {
				if (i == buf.size())
					return tty_reply::partial;
				char ch = buf[i];
				if (ch >= '0' && ch <= '9') {
					// Below this limit another digit gives at most 1000000009, which fits in a
					// u_int.
					if (v[field] > 100000000)
						return tty_reply::none;
					v[field] = v[field] * 10 + (ch - '0');
					digits = true;
					continue;
				}
				char want = field < 2 ? ';' : 0;
				if (field < 2 && ch == want)
					break;
				if (field == 2 && (ch == 'M' || ch == 'm'))
					break;
				return tty_reply::none;
			}
			(void)digits;
			i++;
		}
		*size = i;
		if (log_enabled())
			log_debug("%s: mouse input (SGR, %zu bytes)",
			    tty->c->name.c_str(), *size);
		// SGR positions count from 1, so a zero would wrap to a huge value in the subtraction
		// below.
		if (v[1] == 0 || v[2] == 0)
			return tty_reply::none;
		// ESC [ < 0 ; 10 ; 5 M gives button 0, x 9 and y 4. sgr_b keeps the button as sent, while
		// b may be changed for a release.
		b = sgr_b = v[0];
		x = v[1] - 1;
		y = v[2] - 1;
		sgr_type = (u_char)buf[i - 1];
		if (sgr_type == 'm') {
			// A wheel has no release worth reporting.
			if (b & MOUSE_MASK_WHEEL) {
				*discard = true;
				return tty_reply::consumed;
			}
			// Releases are folded into the X10 convention, in which all button bits set means that
			// no button is down.
			b |= MOUSE_MASK_BUTTONS;
		}
	}

	// The previous position and button go into the event before being replaced, so the handler can
	// compare the two. Discarded wheel releases have returned earlier and leave them alone.
	m->lx = tty->mouse_last_x;
	m->x = x;
	tty->mouse_last_x = x;
	m->ly = tty->mouse_last_y;
	m->y = y;
	tty->mouse_last_y = y;
	m->lb = tty->mouse_last_b;
	m->b = b;
	tty->mouse_last_b = b;
	m->sgr_type = sgr_type;
	m->sgr_b = sgr_b;
	return tty_reply::consumed;
}

void
tty_keys_timer_callback(int, short, void *arg)
{
	auto *tty = static_cast<struct tty *>(arg);
	// The timer is no longer pending when its callback runs. That is how tty_keys_next knows the
	// delay is over and resolves the held bytes.
	if (tty->flags & TTY_KEYTIMER) {
		while (tty_keys_next(tty))
			;
	}
}

// Forgets a pending escape delay.
void
tty_keys_stop_timer(tty *tty)
{
	if (tty->key_timer != nullptr)
		evtimer_del(tty->key_timer.get());
	// Flag and timer are cleared together: a flag left set without a pending timer would make the
	// next partial sequence expire immediately.
	tty->flags &= ~TTY_KEYTIMER;
}

// Takes size bytes off the input without delivering a key.
int
tty_keys_discard(tty *tty, size_t size)
{
	evbuffer_drain(tty->in.get(), size);
	tty_keys_stop_timer(tty);
	return 1;
}

} // namespace

int
tty_keys_next(tty *tty)
{
	client *c = tty->c;
	size_t len = evbuffer_get_length(tty->in.get());
	if (len == 0)
		return 0;
	// Makes the input one contiguous block, which the parsers index directly. buf and view are
	// valid only until the buffer is drained.
	const char *buf = (const char *)evbuffer_pullup(tty->in.get(), -1);
	std::string_view view(buf, len);
	if (log_enabled())
		log_debug("%s: keys are %zu bytes", c->name.c_str(), len);

	mouse_event m = {};
	key_code key = KEYCODE_UNKNOWN;
	size_t size = 0;
	bool expired = false;
	bool discard = false;
	int n;

	// The replies to what was asked when the terminal started.
	for (auto reply : { tty_keys_clipboard, tty_keys_device_attributes,
	    tty_keys_device_status }) {
		// A partial result ends the search at once, even if the bytes also match a known key. A
		// lone ESC stops at the first parser this way, as it could begin a clipboard reply.
		tty_reply r = reply(tty, view, &size);
		if (r == tty_reply::consumed)
			return tty_keys_discard(tty, size);
		if (r == tty_reply::partial)
			goto partial_key;
	}
	switch (tty_keys_mouse(tty, view, &size, &m, &discard)) {
	case tty_reply::consumed:
		if (discard) {
			if (log_enabled())
				log_debug("%s: discard key (%zu bytes)",
				    c->name.c_str(), size);
			return tty_keys_discard(tty, size);
		}
		key = KEYC_MOUSE;
		goto complete_key;
	case tty_reply::partial:
		goto partial_key;
	case tty_reply::none:
		m = {};
		break;
	}

// Also entered after the delay, past the reply and mouse parsers, so an unfinished report ends up
// as ordinary keys.
first_key:
	n = tty_keys_next1(tty, buf, len, &key, &size, expired);
	if (n == 0)
		goto complete_key;
	if (n == 1)
		goto partial_key;

	// Nothing matched from the ESC itself, so the bytes behind it are tried as a key of their own,
	// with ESC standing for Meta.
	if (*buf == '\033' && len > 1) {
		n = tty_keys_next1(tty, buf + 1, len - 1, &key, &size,
		    expired);
		if (n == 0) {
			// A modified key after ESC: ESC alone first, the key
			// comes next.
			if (key & KEYCODE_XTERM) {
				key = '\033';
				size = 1;
			} else {
				// ESC ESC [ A matches Up in the three bytes after the first ESC. The result is Up
				// with Meta, and the size grows to 4 to cover that ESC.
				key |= KEYCODE_META;
				size++;
			}
			goto complete_key;
		}
		if (n == 1)
			goto partial_key;
		// ESC followed by an ordinary byte: ESC x becomes x with Meta and consumes two bytes.
		key = (u_char)buf[1] | KEYCODE_META;
		size = 2;
		goto complete_key;
	}
	// A plain ASCII byte, an ESC whose delay ran out, or a byte that is not valid UTF-8 is taken
	// as its own key.
	key = (u_char)buf[0];
	size = 1;
	goto complete_key;

partial_key:
	if (log_enabled())
		log_debug("%s: partial key (%zu bytes)", c->name.c_str(), len);
	if (tty->flags & TTY_KEYTIMER) {
		// More input during the wait does not restart the timer, so the delay counts from the
		// first partial result.
		if (evtimer_pending(tty->key_timer.get(), nullptr))
			return 0;
		// With expired set tty_keys_next1 does not return 1, so the jump cannot lead back here
		// again.
		expired = true;
		goto first_key;
	}
	{
		long delay = options_get_number(global_options, "escape-time");
		// escape-time is in milliseconds: 1500 becomes 1 second and 500000 microseconds.
		timeval tv = { delay / 1000, (delay % 1000) * 1000L };
		if (tty->key_timer == nullptr) {
			tty->key_timer.reset(evtimer_new(proc_event_base(),
			    tty_keys_timer_callback, tty));
		}
		evtimer_add(tty->key_timer.get(), &tv);
		tty->flags |= TTY_KEYTIMER;
	}
	return 0;

complete_key:
	// The terminal's erase character becomes Backspace with its modifiers kept, so Meta with that
	// byte is Meta with Backspace. Zero and _POSIX_VDISABLE mean that none is set; without the
	// zero test a NUL byte would turn into Backspace.
	if (tty->tio.c_cc[VERASE] != 0 && tty->tio.c_cc[VERASE] !=
	    _POSIX_VDISABLE && (key & KEYCODE_MASK_MODIFIERS) ==
	    tty->tio.c_cc[VERASE])
		key = (key & ~KEYCODE_MASK_MODIFIERS) | KEYC_BSPACE;
	if (log_enabled())
		log_debug("%s: complete key %s", c->name.c_str(),
		    tty_keys_log_name(key, size).c_str());

	// Drained before the event is delivered, so the handler finds only the input that follows. key
	// and m are copies and do not point into the buffer.
	evbuffer_drain(tty->in.get(), size);
	tty_keys_stop_timer(tty);

	if (key == KEYC_FOCUS_IN) {
		c->flags |= CLIENT_FOCUSED;
		return 1;
	}
	if (key == KEYC_FOCUS_OUT) {
		c->flags &= ~CLIENT_FOCUSED;
		return 1;
	}
	if (key == KEYCODE_UNKNOWN)
		return 1;

	auto *event = new key_event;
	event->key = key;
	event->m = m;
	// A zero return leaves the event with this function, which frees it. Otherwise it belongs to
	// the handler and must not be touched here.
	if (server_client_handle_key(c, event) == 0)
		delete event;
	return 1;
}

void
tty_keys_read_callback(int fd, short, void *arg)
{
	auto *tty = static_cast<struct tty *>(arg);
	size_t already = evbuffer_get_length(tty->in.get());
	int n = evbuffer_read(tty->in.get(), fd, -1);
	// End of file or a real error loses the client. EAGAIN and EINTR only mean that nothing was
	// read this time.
	if (n == 0 || (n == -1 && errno != EAGAIN && errno != EINTR)) {
		if (tty->c != nullptr && (~tty->c->flags & CLIENT_DEAD))
			server_client_lost(tty->c);
		return;
	}
	if (n > 0 && log_enabled())
		log_debug("%s: read %d bytes (already %zu)",
		    tty->c->name.c_str(), n, already);
	// One read can hold several keys, so parsing repeats until the buffer is empty or ends in a
	// partial sequence.
	while (tty_keys_next(tty))
		;
}
