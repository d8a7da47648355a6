// String sequences: OSC (titles, path, palette, default colours, cursor
// colour, clipboard), APC (title), the window name (ESC k) and DCS
// (pass-through to the outer terminal). Each is acted on when its string
// ends, however it ended.
#include "terminal/input.h"

#include "server/log.h"
#include "terminal/base64.h"
#include "terminal/input_pane.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// One component of a colour text: 1 to 4 hexadecimal digits scaled to 8
// bits (d becomes dd; 3 digits drop the low 4 bits, 4 the low 8).
static bool
input_osc_colour_component(std::string_view s, u_int *v)
{
	if (s.empty() || s.size() > 4)
		return false;
	u_int n = 0;
	for (char c : s) {
		int d;
		if (c >= '0' && c <= '9')
			d = c - '0';
		else if (c >= 'a' && c <= 'f')
			d = c - 'a' + 10;
		else if (c >= 'A' && c <= 'F')
			d = c - 'A' + 10;
		else
			return false;
		n = (n << 4) | d;
	}
	switch (s.size()) {
	case 1:
		n |= n << 4;
		break;
	case 3:
		n >>= 4;
		break;
	case 4:
		n >>= 8;
		break;
	}
	*v = n;
	return true;
}

// Reads "rgb:r/g/b".
static bool
input_osc_parse_colour(std::string_view p, u_int *r, u_int *g, u_int *b)
{
	std::string_view s = p;
	if (s.substr(0, 4) != "rgb:")
		return false;
	s.remove_prefix(4);

	size_t slash1 = s.find('/');
	if (slash1 == std::string_view::npos)
		return false;
	size_t slash2 = s.find('/', slash1 + 1);
	if (slash2 == std::string_view::npos)
		return false;
	if (!input_osc_colour_component(s.substr(0, slash1), r) ||
	    !input_osc_colour_component(s.substr(slash1 + 1,
	    slash2 - slash1 - 1), g) ||
	    !input_osc_colour_component(s.substr(slash2 + 1), b))
		return false;

	log_debug("%s: %.*s = %02x%02x%02x", "input_osc_parse_colour",
	    (int)p.size(), p.data(), *r, *g, *b);
	return true;
}

// OSC 4: pairs of palette index and colour.
static void
input_osc_4(input_ctx *ictx, const char *p)
{
	std::string copy = p;
	char *s = copy.data();

	while (s != nullptr && *s != '\0') {
		char *next;
		long idx = strtol(s, &next, 10);
		if (*next++ != ';' || idx < 0 || idx >= 0x100) {
			log_debug("bad OSC 4: %s", p);
			return;
		}

		s = strsep(&next, ";");
		u_int r, g, b;
		if (input_osc_parse_colour(s, &r, &g, &b))
			ictx->wp->palette_set(idx, colour_join_rgb(r, g, b));
		s = next;
	}
}

// OSC 10 and 11: the default foreground and background.
static void
input_osc_10_11(input_ctx *ictx, const char *p, const char *which,
    const char *what)
{
	if (strcmp(p, "?") == 0)
		return;

	u_int r, g, b;
	if (!input_osc_parse_colour(p, &r, &g, &b)) {
		log_debug("bad OSC %s: %s", which, p);
		return;
	}
	char style[16];
	snprintf(style, sizeof style, "%s=#%02x%02x%02x", what, r, g, b);
	ictx->wp->default_colours(style);
}

// OSC 104: remove palette entries, or the whole palette.
static void
input_osc_104(input_ctx *ictx, const char *p)
{
	if (*p == '\0') {
		ictx->wp->palette_reset();
		return;
	}

	const char *s = p;
	while (*s != '\0') {
		char *end;
		long idx = strtol(s, &end, 10);
		if ((*end != '\0' && *end != ';') || idx < 0 || idx >= 0x100) {
			log_debug("bad OSC 104: %s", p);
			return;
		}
		ictx->wp->palette_unset(idx);
		s = end;
		if (*s == ';')
			s++;
	}
}

// OSC 52: the clipboard, if set-clipboard is on. "?" asks for the newest
// paste buffer; anything else is base64 text to set.
static void
input_osc_52(input_ctx *ictx, const char *p)
{
	input_pane *wp = ictx->wp;

	if (!wp->clipboard_allowed())
		return;

	const char *end = strchr(p, ';');
	if (end == nullptr || *++end == '\0')
		return;

	// Clipboard contents never go to the log, only their size.
	if (strcmp(end, "?") == 0) {
		log_debug("%s: query", __func__);
		std::string reply = "\033]52;;", data;
		if (wp->paste_top(&data))
			reply += base64_encode((const u_char *)data.data(),
			    data.size());
		reply += ictx->input_end == INPUT_END_BEL ? "\007" : "\033\\";
		wp->reply(reply.data(), reply.size());
		return;
	}

	log_debug("%s: set, %zu bytes of base64", __func__, strlen(end));
	size_t len = (strlen(end) / 4) * 3;
	if (len == 0)
		return;
	std::vector<u_char> out(len);
	ssize_t outlen = base64_decode(end, out.data(), len);
	if (outlen == -1)
		return;

	screen_write_ctx ctx;
	screen_write_start(&ctx, wp->pane(), ictx->ctx.s);
	screen_write_setselection(&ctx, out.data(), outlen);
	screen_write_stop(&ctx);

	wp->clipboard_set(out.data(), outlen);
}

void
input_exit_osc(input_ctx *ictx)
{
	screen *s = ictx->ctx.s;
	const char *p = ictx->input_buf.c_str();

	if (ictx->flags & INPUT_DISCARD)
		return;
	if (*p < '0' || *p > '9')
		return;

	// A number too long to be any command is no command.
	u_int option = 0;
	while (*p >= '0' && *p <= '9') {
		if (option < 100000)
			option = option * 10 + (*p - '0');
		p++;
	}
	if (*p == ';')
		p++;

	// Only the size: the text may be clipboard contents.
	log_debug("%s: %u, %zu bytes (end %s)", __func__, option, strlen(p),
	    ictx->input_end == INPUT_END_ST ? "ST" : "BEL");

	switch (option) {
	case 0:
	case 2:
		if (screen_set_title(s, p))
			ictx->wp->status_changed();
		break;
	case 4:
		input_osc_4(ictx, p);
		break;
	case 7:
		if (utf8_isvalid(p)) {
			screen_set_path(s, p);
			ictx->wp->status_changed();
		}
		break;
	case 10:
		input_osc_10_11(ictx, p, "10", "fg");
		break;
	case 11:
		input_osc_10_11(ictx, p, "11", "bg");
		break;
	case 12:
		if (utf8_isvalid(p) && *p != '?')	// "?" asks for it
			screen_set_cursor_colour(s, p);
		break;
	case 52:
		input_osc_52(ictx, p);
		break;
	case 104:
		input_osc_104(ictx, p);
		break;
	case 112:
		if (*p == '\0')
			screen_set_cursor_colour(s, "");
		break;
	default:
		log_debug("%s: unknown '%u'", __func__, option);
		break;
	}
}

void
input_exit_apc(input_ctx *ictx)
{
	if (ictx->flags & INPUT_DISCARD)
		return;
	log_debug("%s: \"%s\"", __func__, ictx->input_buf.c_str());

	if (screen_set_title(ictx->ctx.s, ictx->input_buf))
		ictx->wp->status_changed();
}

void
input_exit_rename(input_ctx *ictx)
{
	input_pane *wp = ictx->wp;

	if (ictx->flags & INPUT_DISCARD)
		return;
	if (!wp->allow_rename())
		return;
	log_debug("%s: \"%s\"", __func__, ictx->input_buf.c_str());

	if (!utf8_isvalid(ictx->input_buf))
		return;
	wp->rename_window(ictx->input_buf.c_str());
}

int
input_dcs_dispatch(input_ctx *ictx)
{
	static const char prefix[] = "ferl;";
	const size_t prefixlen = sizeof prefix - 1;
	const std::string &buf = ictx->input_buf;

	if (ictx->flags & INPUT_DISCARD)
		return 0;
	// Only the size: what passes through may carry clipboard contents.
	log_debug("%s: %zu bytes", __func__, buf.size());

	// Passed through unchanged to the terminals showing the pane.
	if (buf.compare(0, prefixlen, prefix) == 0) {
		screen_write_rawstring(&ictx->ctx,
		    (const u_char *)buf.data() + prefixlen,
		    buf.size() - prefixlen);
	}
	return 0;
}
