// Control mode: the lines that tell control clients what happened.
#include "commands/control.h"

#include "commands/format.h"
#include "server/file.h"
#include "server/server_client.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// How a byte of pane output is written: itself, or a backslash and three
// octal digits for bytes below a space and for the backslash.
struct control_escape {
	std::array<char, 4> text;
	uint8_t size;
};

constexpr std::array<control_escape, 256>
control_escape_table()
{
	std::array<control_escape, 256> table{};
	for (int ch = 0; ch < 256; ch++) {
		control_escape &e = table[ch];
		if (ch < 0x20 || ch == '\\') {
			e.text = { '\\', (char)('0' + ((ch >> 6) & 7)),
			    (char)('0' + ((ch >> 3) & 7)),
			    (char)('0' + (ch & 7)) };
			e.size = 4;
		} else {
			e.text = { (char)ch, 0, 0, 0 };
			e.size = 1;
		}
	}
	return table;
}

constexpr std::array<control_escape, 256> control_escapes =
    control_escape_table();

// Room for one output line, kept between calls so that pane output
// allocates nothing once it has grown to the largest read.
struct control_line_buffer {
	std::unique_ptr<char[]> data;
	size_t size = 0;

	char *
	reserve(size_t want)
	{
		if (want > size) {
			data = std::make_unique<char[]>(want);
			size = want;
		}
		return data.get();
	}
};

control_line_buffer control_input_line;

// Whether the client is a control client that gets notices; with_session
// when only those with a session do.
bool
control_wants(client *c, bool with_session)
{
	if (~c->flags & CLIENT_CONTROL)
		return false;
	return !with_session || c->session != nullptr;
}

} // namespace

size_t
control_output_line(char *out, u_int pane, const u_char *buf, size_t len)
{
	char *start = out;

	// The table's four bytes are copied whole whatever the size of the
	// escape: no branch per byte.
	out += snprintf(out, CONTROL_OUTPUT_HEADER_MAX, "%%output %%%u ", pane);
	for (size_t i = 0; i < len; i++) {
		const control_escape &e = control_escapes[buf[i]];
		memcpy(out, e.text.data(), 4);
		out += e.size;
	}
	*out++ = '\n';
	return out - start;
}

void
control_notify_input(client *c, window_pane *wp, const u_char *buf,
    size_t len)
{
	if (c->session == nullptr || (c->flags & CLIENT_NO_OUTPUT))
		return;
	if (winlink_find_by_window(&c->session->windows, wp->window) ==
	    nullptr)
		return;

	char *start = control_input_line.reserve(control_output_line_max(len));
	size_t size = control_output_line(start, wp->id, buf, len);
	client_file_print_buffer(c, start, size);
}

void
control_notify_pane_mode_changed(int pane)
{
	for (client *c : clients) {
		if (control_wants(c, false))
			control_write(c, "%%pane-mode-changed %%%u",
			    (u_int)pane);
	}
}

void
control_notify_window_layout_changed(window *w)
{
	static constexpr const char *fmt = "%layout-change #{window_id} "
	    "#{window_layout} #{window_visible_layout} #{window_flags}";

	for (client *c : clients) {
		if (!control_wants(c, true))
			continue;
		winlink *wl = winlink_find_by_window(&c->session->windows, w);
		// A window on its way out has no layout left to show.
		if (wl == nullptr || w->layout_root == nullptr)
			continue;
		std::string line = format_single(nullptr, fmt, c, c->session,
		    wl, nullptr);
		control_write(c, "%s", line.c_str());
	}
}

void
control_notify_window_pane_changed(window *w)
{
	if (w->active == nullptr)
		return;
	for (client *c : clients) {
		if (control_wants(c, false))
			control_write(c, "%%window-pane-changed @%u %%%u", w->id,
			    w->active->id);
	}
}

// A notice about a window to clients with a session: the "unlinked-" form
// for those whose session does not hold it.
static void
control_notify_window_line(window *w, const char *what, const char *rest)
{
	for (client *c : clients) {
		if (!control_wants(c, true))
			continue;
		control_write(c, "%%%s%s @%u%s",
		    session_has(c->session, w) ? "" : "unlinked-", what, w->id,
		    rest);
	}
}

void
control_notify_window_unlinked(session *, window *w)
{
	control_notify_window_line(w, "window-close", "");
}

void
control_notify_window_linked(session *, window *w)
{
	control_notify_window_line(w, "window-add", "");
}

void
control_notify_window_renamed(window *w)
{
	std::string rest = " " + w->name;
	control_notify_window_line(w, "window-renamed", rest.c_str());
}

void
control_notify_client_session_changed(client *cc)
{
	if (cc == nullptr || cc->session == nullptr)
		return;
	session *s = cc->session;

	for (client *c : clients) {
		if (!control_wants(c, true))
			continue;
		if (c == cc)
			control_write(c, "%%session-changed $%u %s", s->id,
			    s->name.c_str());
		else
			control_write(c, "%%client-session-changed %s $%u %s",
			    cc->name.c_str(), s->id, s->name.c_str());
	}
}

void
control_notify_session_renamed(session *s)
{
	for (client *c : clients) {
		if (control_wants(c, false))
			control_write(c, "%%session-renamed $%u %s", s->id,
			    s->name.c_str());
	}
}

// Sessions came or went: the program asks again for what it wants to know.
static void
control_notify_sessions_changed()
{
	for (client *c : clients) {
		if (control_wants(c, false))
			control_write(c, "%%sessions-changed");
	}
}

void
control_notify_session_created(session *)
{
	control_notify_sessions_changed();
}

void
control_notify_session_closed(session *)
{
	control_notify_sessions_changed();
}

void
control_notify_session_window_changed(session *s)
{
	if (s->curw == nullptr)
		return;
	for (client *c : clients) {
		if (control_wants(c, false))
			control_write(c, "%%session-window-changed $%u @%u",
			    s->id, s->curw->window->id);
	}
}
