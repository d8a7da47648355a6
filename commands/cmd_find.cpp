/*
 * Turns target texts, mouse events, clients and panes into a cmd_find_state: session, winlink,
 * window and pane that belong together. cmd_find_target first chooses a current state to start
 * from, then splits the text into session, window and pane parts and passes them to the
 * cmd_find_get_ functions, which fill the state from the session down. Each of those tries exact
 * forms such as ids before looser ones. The cmd_find_from_ functions build a state from something
 * already known, and the best-session and best-client helpers settle ties by activity time.
 */
#include "commands/cmd_find.h"

#include "commands/cmd_mouse.h"
#include "commands/cmd_queue.h"
#include "server/build_texts.h"
#include "server/environ.h"
#include "server/log.h"
#include "server/server_client.h"
#include "server/server_fn.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "server/xmalloc.h"

#include <bsd/stdlib.h>
#include <bsd/string.h>
#include <fnmatch.h>

#include <climits>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// A braced word as typed in a target, and the text the lookup functions test for.
struct cmd_find_word {
	const char *from;
	const char *to;
};

constexpr cmd_find_word cmd_find_window_table[] = {
	{"{start}", "^"},
	{"{last}", "!"},
	{"{end}", "$"},
	{"{next}", "+"},
	{"{previous}", "-"},
};

// The four "-of" words map to themselves because cmd_find_get_pane_with_window compares against
// the braced form. The corner and edge words lose their braces and reach window_find_string.
constexpr cmd_find_word cmd_find_pane_table[] = {
	{"{last}", "!"},
	{"{next}", "+"},
	{"{previous}", "-"},
	{"{top}", "top"},
	{"{bottom}", "bottom"},
	{"{left}", "left"},
	{"{right}", "right"},
	{"{top-left}", "top-left"},
	{"{top-right}", "top-right"},
	{"{bottom-left}", "bottom-left"},
	{"{bottom-right}", "bottom-right"},
	{"{up-of}", "{up-of}"},
	{"{down-of}", "{down-of}"},
	{"{left-of}", "{left-of}"},
	{"{right-of}", "{right-of}"},
};

// The whole text must match; other text comes back unchanged. The result may therefore point into
// s, which has to outlive it.
template <size_t N>
const char *
cmd_find_map_table(const cmd_find_word (&table)[N], const char *s)
{
	for (const cmd_find_word &word : table) {
		if (strcmp(s, word.from) == 0)
			return word.to;
	}
	return s;
}

} // namespace

// The item's client and group state; there may be no item.
static client *
cmd_find_item_client(cmdq_item *item)
{
	return item == nullptr ? nullptr : cmdq_get_client(item);
}

static cmd_find_state *
cmd_find_item_current(cmdq_item *item)
{
	return item == nullptr ? nullptr : cmdq_get_current(item);
}

static void
cmd_find_report(cmdq_item *item, const char *text)
{
	if (item != nullptr)
		cmdq_error(item, "%s", text);
	else
		log_debug("%s: %s", __func__, text);
}

// Returns a static buffer that the next call overwrites, so use it before calling again.
// CMD_FIND_QUIET and CMD_FIND_CANFAIL together give "QUIET,CANFAIL".
static const char *
cmd_find_flags_string(int flags)
{
	static char s[256];

	s[0] = '\0';
	auto add = [](int set, const char *name) {
		if (!set)
			return;
		if (s[0] != '\0')
			strlcat(s, ",", sizeof s);
		strlcat(s, name, sizeof s);
	};
	add(flags & CMD_FIND_PREFER_UNATTACHED, "PREFER_UNATTACHED");
	add(flags & CMD_FIND_QUIET, "QUIET");
	add(flags & CMD_FIND_WINDOW_INDEX, "WINDOW_INDEX");
	add(flags & CMD_FIND_DEFAULT_MARKED, "DEFAULT_MARKED");
	add(flags & CMD_FIND_EXACT_SESSION, "EXACT_SESSION");
	add(flags & CMD_FIND_EXACT_WINDOW, "EXACT_WINDOW");
	add(flags & CMD_FIND_CANFAIL, "CANFAIL");
	if (s[0] == '\0')
		strlcpy(s, "NONE", sizeof s);
	return s;
}

static const char *
cmd_find_type_string(cmd_find_type type)
{
	switch (type) {
	case CMD_FIND_PANE:
		return "pane";
	case CMD_FIND_WINDOW:
		return "window";
	case CMD_FIND_SESSION:
		return "session";
	}
	return "unknown";
}

// The pane a client runs inside: by its terminal's name, else by the
// FERL_PANE variable it was started with.
static window_pane *
cmd_find_inside_pane(client *c)
{
	if (c == nullptr)
		return nullptr;

	window_pane *wp = nullptr;
	const char *ttyname = c->ttyname.c_str();
	if (*ttyname != '\0') {
		for (const auto &[id, loop] : all_window_panes) {
			// A pane whose fd is -1 is skipped, even if its terminal name still matches.
			if (loop->fd != -1 && strcmp(loop->tty, ttyname) == 0) {
				wp = loop;
				break;
			}
		}
	}
	if (wp == nullptr) {
		// No pane has this terminal, or the client has no terminal name: fall back to the pane id
		// in the client's environment.
		environ_entry *envent = c->environ == nullptr ? nullptr :
		    environ_find(c->environ, "FERL_PANE");
		if (envent != nullptr && envent->value.has_value())
			wp = window_pane_find_by_id_str(envent->value->c_str());
	}
	if (wp != nullptr)
		log_debug("%s: got pane %%%u (%s)", __func__, wp->id, ttyname);
	return wp;
}

static bool
cmd_find_client_better(client *c, client *than)
{
	if (than == nullptr)
		return true;
	// Strictly newer, so on equal times the candidate found first stays.
	return timercmp(&c->activity_time, &than->activity_time, >);
}

client *
cmd_find_best_client(session *s)
{
	// With no client attached to s there is nothing to pick from it, so clients of all sessions
	// compete. The result may then show a different session.
	if (s->attached == 0)
		s = nullptr;

	client *c = nullptr;
	for (client *loop : clients) {
		if (loop->session == nullptr)
			continue;
		if (s != nullptr && loop->session != s)
			continue;
		if (cmd_find_client_better(loop, c))
			c = loop;
	}
	return c;
}

static bool
cmd_find_session_better(session *s, session *than, int flags)
{
	if (than == nullptr)
		return true;

	// An unattached session beats an attached one whatever their times. When both are attached or
	// both are not, the activity time decides.
	if (flags & CMD_FIND_PREFER_UNATTACHED) {
		bool attached = than->attached != 0;
		if (attached && s->attached == 0)
			return true;
		else if (!attached && s->attached != 0)
			return false;
	}
	return timercmp(&s->activity_time, &than->activity_time, >);
}

// A null slist means all sessions and ssize is then unused. The result is null when there is
// nothing to choose from.
session *
cmd_find_best_session(session **slist, u_int ssize, int flags)
{
	log_debug("%s: %u sessions to try", __func__, ssize);

	session *s = nullptr;
	if (slist != nullptr) {
		for (u_int i = 0; i < ssize; i++) {
			if (cmd_find_session_better(slist[i], s, flags))
				s = slist[i];
		}
	} else {
		for (const auto &[name, loop] : sessions) {
			if (cmd_find_session_better(loop, s, flags))
				s = loop;
		}
	}
	return s;
}

int
cmd_find_best_session_with_window(cmd_find_state *fs)
{
	log_debug("%s: window is @%u", __func__, fs->w->id);

	std::vector<session *> slist;
	for (const auto &[name, s] : sessions) {
		if (session_has(s, fs->w))
			slist.push_back(s);
	}
	// This check also keeps a null data() pointer from reaching cmd_find_best_session, where it
	// would mean all sessions.
	if (slist.empty())
		return -1;
	fs->s = cmd_find_best_session(slist.data(), (u_int)slist.size(),
	    fs->flags);
	return fs->s == nullptr ? -1 : 0;
}

// Needs fs->s and fs->w set. A window can be linked into a session more than once, so the current
// winlink is preferred when it shows this window.
static int
cmd_find_best_winlink_with_window(cmd_find_state *fs)
{
	log_debug("%s: window is @%u", __func__, fs->w->id);

	winlink *wl = nullptr;
	if (fs->s->curw != nullptr && fs->s->curw->window == fs->w)
		wl = fs->s->curw;
	else
		wl = winlink_find_by_window(&fs->s->windows, fs->w);
	if (wl == nullptr)
		return -1;
	fs->wl = wl;
	fs->idx = wl->idx;
	return 0;
}

// A number within 0 to INT_MAX, or -1 for any other text.
static int
cmd_find_number(const char *s)
{
	const char *errstr;
	// "12" gives 12, while "abc", "-1" and an empty text give -1.
	long long n = strtonum(s, 0, INT_MAX, &errstr);
	return errstr == nullptr ? (int)n : -1;
}

// The offset after a leading '+' or '-': 1 for none, the number after it,
// or -1 when what follows is not a number in range.
static int
cmd_find_offset(const char *s)
{
	if (s[1] == '\0')
		return 1;
	const char *errstr;
	// The lower bound is 1, so "+3" gives 3 but "+0" and "+old" give -1.
	long long n = strtonum(s + 1, 1, INT_MAX, &errstr);
	return errstr == nullptr ? (int)n : -1;
}

// Tries an id, a full session name, a client, a unique prefix and a unique pattern, in that order.
// A text starting with '$' is taken as an id and never as a name.
static int
cmd_find_get_session(cmd_find_state *fs, const char *session_name)
{
	log_debug("%s: %s", __func__, session_name);

	if (*session_name == '$') {
		fs->s = session_find_by_id_str(session_name);
		return fs->s == nullptr ? -1 : 0;
	}

	fs->s = session_find(session_name);
	if (fs->s != nullptr)
		return 0;

	// Quiet and without an item, since failing here just means the next form is tried.
	client *c = cmd_find_client(nullptr, session_name, true);
	if (c != nullptr && c->session != nullptr) {
		fs->s = c->session;
		return 0;
	}

	if (fs->flags & CMD_FIND_EXACT_SESSION)
		return -1;

	session *s = nullptr;
	size_t len = strlen(session_name);
	// Two matches make the prefix ambiguous and end the search without trying patterns: with
	// sessions "web1" and "web2", "web" fails while "web1" was already found by its full name.
	for (const auto &[name, loop] : sessions) {
		if (name.compare(0, len, session_name) == 0) {
			if (s != nullptr)
				return -1;
			s = loop;
		}
	}
	if (s != nullptr) {
		fs->s = s;
		return 0;
	}

	// s is still null here, because a prefix match has returned above, so it can count pattern
	// matches in the same way.
	for (const auto &[name, loop] : sessions) {
		if (fnmatch(session_name, name.c_str(), 0) == 0) {
			if (s != nullptr)
				return -1;
			s = loop;
		}
	}
	if (s != nullptr) {
		fs->s = s;
		return 0;
	}
	return -1;
}

// Needs fs->s set. The order is id, offset, special character, index, full name, prefix, pattern;
// a later form is reached when the earlier ones do not apply or find nothing. Ambiguous names fail
// at once.
static int
cmd_find_get_window_with_session(cmd_find_state *fs, const char *window)
{
	log_debug("%s: %s", __func__, window);
	bool exact = (fs->flags & CMD_FIND_EXACT_WINDOW) != 0;

	fs->wl = fs->s->curw;
	fs->w = fs->wl == nullptr ? nullptr : fs->wl->window;

	// The window may exist and still not be in this session, which counts as not found.
	if (*window == '@') {
		fs->w = window_find_by_id_str(window);
		if (fs->w == nullptr || !session_has(fs->s, fs->w))
			return -1;
		return cmd_find_best_winlink_with_window(fs);
	}

	// An offset only when a number (or nothing) follows the sign: "-old"
	// names a window, it is not the current one.
	if (!exact && (*window == '+' || *window == '-')) {
		int n = cmd_find_offset(window);
		if (n != -1 && fs->s->curw != nullptr) {
			int cur = fs->s->curw->idx;
			if (fs->flags & CMD_FIND_WINDOW_INDEX) {
				// Only an index: no winlink need be there.
				fs->wl = nullptr;
				fs->w = nullptr;
				if (*window == '+') {
					// Tested by subtraction because cur + n could overflow an int. From index 5,
					// "+2" gives 7, while "-6" fails since an index cannot go below 0.
					if (INT_MAX - cur < n)
						return -1;
					fs->idx = cur + n;
				} else {
					if (n > cur)
						return -1;
					fs->idx = cur - n;
				}
				return 0;
			}
			winlink *wl;
			if (*window == '+')
				wl = winlink_next_by_number(fs->s->curw, fs->s, n);
			else {
				wl = winlink_previous_by_number(fs->s->curw,
				    fs->s, n);
			}
			// When no winlink is found, the text goes on to be tried as a window name.
			if (wl != nullptr) {
				fs->wl = wl;
				fs->idx = wl->idx;
				fs->w = wl->window;
				return 0;
			}
		}
	}

	// After "=" these characters are not special, so "=!" looks for a window whose name is "!".
	if (!exact) {
		if (strcmp(window, "!") == 0) {
			if (fs->s->lastw.empty())
				return -1;
			fs->wl = fs->s->lastw.front();
		} else if (strcmp(window, "^") == 0) {
			if (fs->s->windows.empty())
				return -1;
			fs->wl = fs->s->windows.begin()->second;
		} else if (strcmp(window, "$") == 0) {
			if (fs->s->windows.empty())
				return -1;
			fs->wl = fs->s->windows.rbegin()->second;
		} else
			goto by_number;
		fs->idx = fs->wl->idx;
		fs->w = fs->wl->window;
		return 0;
	}

by_number:
	// strtonum accepts a leading plus sign, so without this test a "+3" that failed as an offset
	// would select window 3.
	if (*window != '+' && *window != '-') {
		int idx = cmd_find_number(window);
		if (idx != -1) {
			fs->wl = winlink_find_by_index(&fs->s->windows, idx);
			if (fs->wl != nullptr) {
				fs->idx = fs->wl->idx;
				fs->w = fs->wl->window;
				return 0;
			}
			// A caller that wants an index gets the number even though no window is there; wl is
			// null to show that. For other callers the number is still tried as a name, such as a
			// window called "2024".
			if (fs->flags & CMD_FIND_WINDOW_INDEX) {
				fs->idx = idx;
				return 0;
			}
		}
	}

	// wl held the current window or a failed lookup until now; it must start null to detect a
	// second window with the same name.
	fs->wl = nullptr;
	for (const auto &[idx, wl] : fs->s->windows) {
		if (wl->window->name == window) {
			if (fs->wl != nullptr)
				return -1;
			fs->wl = wl;
		}
	}
	if (fs->wl != nullptr) {
		fs->idx = fs->wl->idx;
		fs->w = fs->wl->window;
		return 0;
	}

	// Prefixes and patterns are not exact matches.
	if (exact)
		return -1;

	// As with sessions, a prefix shared by two windows is an error and does not fall through to
	// patterns.
	size_t len = strlen(window);
	for (const auto &[idx, wl] : fs->s->windows) {
		if (wl->window->name.compare(0, len, window) == 0) {
			if (fs->wl != nullptr)
				return -1;
			fs->wl = wl;
		}
	}
	if (fs->wl != nullptr) {
		fs->idx = fs->wl->idx;
		fs->w = fs->wl->window;
		return 0;
	}

	for (const auto &[idx, wl] : fs->s->windows) {
		if (fnmatch(window, wl->window->name.c_str(), 0) == 0) {
			if (fs->wl != nullptr)
				return -1;
			fs->wl = wl;
		}
	}
	if (fs->wl != nullptr) {
		fs->idx = fs->wl->idx;
		fs->w = fs->wl->window;
		return 0;
	}
	return -1;
}

// Finds the session as well as the window. An id is looked up across all sessions; other text is
// tried in the current session and then, unless only is set, as a session name standing for that
// session's current window.
static int
cmd_find_get_window(cmd_find_state *fs, const char *window, bool only)
{
	log_debug("%s: %s", __func__, window);

	if (*window == '@') {
		fs->w = window_find_by_id_str(window);
		if (fs->w == nullptr)
			return -1;
		if (cmd_find_best_session_with_window(fs) != 0)
			return -1;
		return cmd_find_best_winlink_with_window(fs);
	}

	fs->s = fs->current->s;
	if (cmd_find_get_window_with_session(fs, window) == 0)
		return 0;

	if (!only && cmd_find_get_session(fs, window) == 0) {
		fs->wl = fs->s->curw;
		fs->w = fs->wl == nullptr ? nullptr : fs->wl->window;
		// With CMD_FIND_WINDOW_INDEX the idx stays -1: the text named a session, so no window
		// index was asked for.
		if (fs->wl != nullptr && !(fs->flags & CMD_FIND_WINDOW_INDEX))
			fs->idx = fs->wl->idx;
		return fs->wl == nullptr ? -1 : 0;
	}
	return -1;
}

// Needs fs->w set, and accepts no pane outside it. Words and offsets are relative to the window's
// active pane.
static int
cmd_find_get_pane_with_window(cmd_find_state *fs, const char *pane)
{
	log_debug("%s: %s", __func__, pane);

	if (*pane == '%') {
		fs->wp = window_pane_find_by_id_str(pane);
		if (fs->wp == nullptr || fs->wp->window != fs->w)
			return -1;
		return 0;
	}

	// The window's last pane; there may be none, which is a failure.
	if (strcmp(pane, "!") == 0) {
		fs->wp = fs->w->last;
		return fs->wp == nullptr ? -1 : 0;
	} else if (strcmp(pane, "{up-of}") == 0) {
		fs->wp = window_pane_find_up(fs->w->active);
		return fs->wp == nullptr ? -1 : 0;
	} else if (strcmp(pane, "{down-of}") == 0) {
		fs->wp = window_pane_find_down(fs->w->active);
		return fs->wp == nullptr ? -1 : 0;
	} else if (strcmp(pane, "{left-of}") == 0) {
		fs->wp = window_pane_find_left(fs->w->active);
		return fs->wp == nullptr ? -1 : 0;
	} else if (strcmp(pane, "{right-of}") == 0) {
		fs->wp = window_pane_find_right(fs->w->active);
		return fs->wp == nullptr ? -1 : 0;
	}

	if (*pane == '+' || *pane == '-') {
		int n = cmd_find_offset(pane);
		if (n != -1 && fs->w->active != nullptr) {
			if (*pane == '+') {
				fs->wp = window_pane_next_by_number(fs->w,
				    fs->w->active, (u_int)n);
			} else {
				fs->wp = window_pane_previous_by_number(fs->w,
				    fs->w->active, (u_int)n);
			}
			if (fs->wp != nullptr)
				return 0;
		}
	}

	// A plain number is a pane index. Text that matches none of these forms, such as "top" or
	// "bottom-left", is left to window_find_string.
	int idx = cmd_find_number(pane);
	if (idx != -1) {
		fs->wp = window_pane_at_index(fs->w, (u_int)idx);
		if (fs->wp != nullptr)
			return 0;
	}

	fs->wp = window_find_string(fs->w, pane);
	return fs->wp == nullptr ? -1 : 0;
}

// Needs fs->s set. A pane id may name a pane in another window of the session, and anything else
// is looked up in the session's current window.
static int
cmd_find_get_pane_with_session(cmd_find_state *fs, const char *pane)
{
	log_debug("%s: %s", __func__, pane);

	if (*pane == '%') {
		fs->wp = window_pane_find_by_id_str(pane);
		if (fs->wp == nullptr)
			return -1;
		fs->w = fs->wp->window;
		// Fails when the pane's window is not linked into fs->s, so an id cannot lead out of the
		// named session.
		return cmd_find_best_winlink_with_window(fs);
	}

	fs->wl = fs->s->curw;
	if (fs->wl == nullptr)
		return -1;
	fs->idx = fs->wl->idx;
	fs->w = fs->wl->window;
	return cmd_find_get_pane_with_window(fs, pane);
}

// Finds the session and window as well as the pane. An id is looked up everywhere, and other text
// starts from the current window.
static int
cmd_find_get_pane(cmd_find_state *fs, const char *pane, bool only)
{
	log_debug("%s: %s", __func__, pane);

	if (*pane == '%') {
		fs->wp = window_pane_find_by_id_str(pane);
		if (fs->wp == nullptr)
			return -1;
		fs->w = fs->wp->window;
		if (cmd_find_best_session_with_window(fs) != 0)
			return -1;
		return cmd_find_best_winlink_with_window(fs);
	}

	fs->s = fs->current->s;
	fs->wl = fs->current->wl;
	fs->idx = fs->current->idx;
	fs->w = fs->current->w;
	if (cmd_find_get_pane_with_window(fs, pane) == 0)
		return 0;

	// Not a pane here: unless only is set, "work" may still be a window or a session, and its
	// active pane is taken.
	if (!only && cmd_find_get_window(fs, pane, false) == 0) {
		fs->wp = fs->w->active;
		return fs->wp == nullptr ? -1 : 0;
	}
	return -1;
}

void
cmd_find_clear_state(cmd_find_state *fs, int flags)
{
	*fs = cmd_find_state();
	fs->flags = flags;
	// Index 0 can be a real window, so -1 marks "no index".
	fs->idx = -1;
}

bool
cmd_find_empty_state(const cmd_find_state *fs)
{
	// flags and idx do not count, so a freshly cleared state is empty.
	return fs->s == nullptr && fs->wl == nullptr && fs->w == nullptr &&
	    fs->wp == nullptr;
}

// A stored state can outlive what it points to, so the checks run from the session down and each
// step vouches for the next: live session, winlink in it, window of that winlink, pane in that
// window.
bool
cmd_find_valid_state(const cmd_find_state *fs)
{
	if (fs->s == nullptr || fs->wl == nullptr || fs->w == nullptr ||
	    fs->wp == nullptr)
		return false;
	if (!session_alive(fs->s))
		return false;

	// Compare pointers only until each record is known to be live.
	bool found = false;
	for (const auto &[idx, wl] : fs->s->windows) {
		if (wl == fs->wl) {
			found = true;
			break;
		}
	}
	// fs->wl may be read only now that it was found in the session.
	if (!found || fs->wl->window != fs->w)
		return false;
	return window_has_pane(fs->w, fs->wp);
}

void
cmd_find_copy_state(cmd_find_state *dst, const cmd_find_state *src)
{
	// flags and current are left alone: cmd_find_target copies from fs->current into fs and still
	// needs its own flags.
	dst->s = src->s;
	dst->wl = src->wl;
	dst->idx = src->idx;
	dst->w = src->w;
	dst->wp = src->wp;
}

void
cmd_find_log_state(const char *prefix, const cmd_find_state *fs)
{
	// A state with wl set must also have w set, since the window's id and name are read below.
	if (!log_enabled())
		return;
	if (fs->s != nullptr)
		log_debug("%s: s=$%u %s", prefix, fs->s->id, fs->s->name.c_str());
	else
		log_debug("%s: s=none", prefix);
	if (fs->wl != nullptr) {
		log_debug("%s: wl=%u %d w=@%u %s", prefix, fs->wl->idx,
		    fs->wl->window == fs->w, fs->w->id, fs->w->name.c_str());
	} else
		log_debug("%s: wl=none", prefix);
	if (fs->wp != nullptr)
		log_debug("%s: wp=%%%u", prefix, fs->wp->id);
	else
		log_debug("%s: wp=none", prefix);
	if (fs->idx != -1)
		log_debug("%s: idx=%d", prefix, fs->idx);
	else
		log_debug("%s: idx=none", prefix);
}

// A session without a current window leaves wl, w and wp null. idx stays -1 here, as it does in
// cmd_find_from_winlink.
void
cmd_find_from_session(cmd_find_state *fs, session *s, int flags)
{
	cmd_find_clear_state(fs, flags);

	fs->s = s;
	fs->wl = s->curw;
	fs->w = fs->wl == nullptr ? nullptr : fs->wl->window;
	fs->wp = fs->w == nullptr ? nullptr : fs->w->active;

	cmd_find_log_state(__func__, fs);
}

void
cmd_find_from_winlink(cmd_find_state *fs, winlink *wl, int flags)
{
	cmd_find_clear_state(fs, flags);

	fs->s = wl->session;
	fs->wl = wl;
	fs->w = wl->window;
	fs->wp = wl->window->active;

	cmd_find_log_state(__func__, fs);
}

int
cmd_find_from_session_window(cmd_find_state *fs, session *s, window *w,
    int flags)
{
	cmd_find_clear_state(fs, flags);

	fs->s = s;
	fs->w = w;
	if (cmd_find_best_winlink_with_window(fs) != 0) {
		// Cleared again so that a caller never sees a session paired with a window it does not
		// hold.
		cmd_find_clear_state(fs, flags);
		return -1;
	}
	fs->wp = fs->w->active;

	cmd_find_log_state(__func__, fs);
	return 0;
}

int
cmd_find_from_window(cmd_find_state *fs, window *w, int flags)
{
	cmd_find_clear_state(fs, flags);

	fs->w = w;
	// The order matters: the winlink is looked up in the session that the first call stores in
	// fs->s.
	if (cmd_find_best_session_with_window(fs) != 0 ||
	    cmd_find_best_winlink_with_window(fs) != 0) {
		cmd_find_clear_state(fs, flags);
		return -1;
	}
	fs->wp = fs->w->active;

	cmd_find_log_state(__func__, fs);
	return 0;
}

void
cmd_find_from_winlink_pane(cmd_find_state *fs, winlink *wl, window_pane *wp,
    int flags)
{
	cmd_find_clear_state(fs, flags);

	fs->s = wl->session;
	fs->wl = wl;
	fs->idx = wl->idx;
	fs->w = wl->window;
	fs->wp = wp;

	cmd_find_log_state(__func__, fs);
}

int
cmd_find_from_pane(cmd_find_state *fs, window_pane *wp, int flags)
{
	if (cmd_find_from_window(fs, wp->window, flags) != 0)
		return -1;
	// The window lookup chose the active pane; put the requested one in its place.
	fs->wp = wp;

	cmd_find_log_state(__func__, fs);
	return 0;
}

// With nothing to go on, takes the best session's current window and active pane. Fails when there
// is no session or it has no current window.
int
cmd_find_from_nothing(cmd_find_state *fs, int flags)
{
	cmd_find_clear_state(fs, flags);

	fs->s = cmd_find_best_session(nullptr, 0, flags);
	if (fs->s == nullptr || fs->s->curw == nullptr) {
		cmd_find_clear_state(fs, flags);
		return -1;
	}
	fs->wl = fs->s->curw;
	fs->idx = fs->wl->idx;
	fs->w = fs->wl->window;
	fs->wp = fs->w->active;

	cmd_find_log_state(__func__, fs);
	return 0;
}

int
cmd_find_from_mouse(cmd_find_state *fs, mouse_event *m, int flags)
{
	cmd_find_clear_state(fs, flags);

	if (m == nullptr)
		return -1;
	// cmd_mouse_pane fills in the session and winlink too, so the window can be read from the
	// winlink afterwards.
	fs->wp = cmd_mouse_pane(m, &fs->s, &fs->wl);
	if (fs->wp == nullptr) {
		cmd_find_clear_state(fs, flags);
		return -1;
	}
	fs->w = fs->wl->window;

	cmd_find_log_state(__func__, fs);
	return 0;
}

// Uses the client's own session if it has one, then the pane the client runs inside, then the best
// session of all.
int
cmd_find_from_client(cmd_find_state *fs, client *c, int flags)
{
	if (c == nullptr)
		return cmd_find_from_nothing(fs, flags);

	if (c->session != nullptr) {
		cmd_find_clear_state(fs, flags);
		cmd_find_from_session(fs, c->session, flags);
		return 0;
	}
	cmd_find_clear_state(fs, flags);

	window_pane *wp = cmd_find_inside_pane(c);
	if (wp == nullptr)
		return cmd_find_from_nothing(fs, flags);

	fs->w = wp->window;
	if (cmd_find_session_for_pane(fs, c) != 0)
		return cmd_find_from_nothing(fs, flags);
	// This replaces the pane's window set above: the result is the session's current window and
	// active pane, which need not be the ones the client runs in.
	fs->wl = fs->s->curw;
	fs->w = fs->wl == nullptr ? nullptr : fs->wl->window;
	fs->wp = fs->w == nullptr ? nullptr : fs->w->active;
	if (fs->wp == nullptr)
		return cmd_find_from_nothing(fs, flags);

	cmd_find_log_state(__func__, fs);
	return 0;
}

static void
cmd_find_error(cmdq_item *item, int flags, const char *fmt, const char *arg)
{
	if (flags & CMD_FIND_QUIET)
		return;
	// fmt takes one string argument; fixed messages are passed as arg with "%s" as the format.
	std::string text = xstrformat(fmt, arg);
	cmd_find_report(item, text.c_str());
}

// After a failed lookup the state keeps only what was found, never the
// current window or pane that the lookup started from: a caller that may
// fail (CMD_FIND_CANFAIL) must not take them for what the target named.
static void
cmd_find_forget_window(cmd_find_state *fs)
{
	fs->wl = nullptr;
	fs->w = nullptr;
	fs->wp = nullptr;
	fs->idx = -1;
}

// The pane part once a window part has been found.
static int
cmd_find_pane_in_window(cmd_find_state *fs, cmdq_item *item, int flags,
    const char *pane_name)
{
	// A window part can succeed without a winlink when it gave a free index, and then there is no
	// window to search for a pane.
	if (fs->wl == nullptr ||
	    cmd_find_get_pane_with_window(fs, pane_name) != 0) {
		cmd_find_error(item, flags, build_text.find_pane, pane_name);
		fs->wp = nullptr;
		return -1;
	}
	return 0;
}

// Resolves a target into fs; see the header. The parts of target are
// worked on in a copy.
int
cmd_find_target(cmd_find_state *fs, cmdq_item *item, const char *target,
    cmd_find_type type, int flags)
{
	// Declared up here because the gotos below may not jump over an initialization. The label of
	// the same name further down is unrelated to this variable.
	cmd_find_state current;
	mouse_event *m;

	// A failure the caller allows for must not be reported as an error either.
	if (flags & CMD_FIND_CANFAIL)
		flags |= CMD_FIND_QUIET;

	log_debug("%s: target %s, type %s, item %p, flags %s", __func__,
	    target == nullptr ? "none" : target, cmd_find_type_string(type),
	    (void *)item, cmd_find_flags_string(flags));

	cmd_find_clear_state(fs, flags);

	// The starting point is the marked pane if the caller asked for it and one is set, then the
	// queue's state if it is still valid, then the item's client.
	cmd_find_state *group_current = cmd_find_item_current(item);
	if (server_check_marked() && (flags & CMD_FIND_DEFAULT_MARKED)) {
		fs->current = &marked_pane;
		log_debug("%s: current is marked pane", __func__);
	} else if (group_current != nullptr &&
	    cmd_find_valid_state(group_current)) {
		fs->current = group_current;
		log_debug("%s: current is from queue", __func__);
	} else if (cmd_find_from_client(&current,
	    cmd_find_item_client(item), flags) == 0) {
		// fs->current now points at a local variable, so both exits reset it before returning.
		fs->current = &current;
		log_debug("%s: current is from client", __func__);
	} else {
		cmd_find_error(item, flags, "%s", "no current target");
		goto error;
	}
	// The lookups below read the session and window of this state without checking them, so an
	// incomplete one must stop here.
	if (!cmd_find_valid_state(fs->current))
		fatalx("invalid current find state");

	if (target == nullptr || *target == '\0')
		goto current;

	if (strcmp(target, "=") == 0 || strcmp(target, "{mouse}") == 0) {
		m = cmdq_get_mouse(item);
		switch (type) {
		case CMD_FIND_PANE:
			// For a pane target the mouse may be somewhere other than on a pane; the fallthrough
			// then takes the active pane of the window under it.
			fs->wp = cmd_mouse_pane(m, &fs->s, &fs->wl);
			if (fs->wp != nullptr) {
				fs->w = fs->wl->window;
				break;
			}
			[[fallthrough]];
		case CMD_FIND_WINDOW:
		case CMD_FIND_SESSION:
			fs->wl = cmd_mouse_window(m, &fs->s);
			// The mouse gave a session but no window: use the session's current window.
			if (fs->wl == nullptr && fs->s != nullptr)
				fs->wl = fs->s->curw;
			if (fs->wl != nullptr) {
				fs->w = fs->wl->window;
				fs->wp = fs->w->active;
			}
			break;
		}
		// The pane decides success for all three types, since it is the last thing to be filled
		// in.
		if (fs->wp == nullptr) {
			cmd_find_error(item, flags, "%s", "no mouse target");
			goto error;
		}
		goto found;
	}

	if (strcmp(target, "~") == 0 || strcmp(target, "{marked}") == 0) {
		if (!server_check_marked()) {
			cmd_find_error(item, flags, "%s", "no marked target");
			goto error;
		}
		cmd_find_copy_state(fs, &marked_pane);
		goto found;
	}

	{
		// Separators are overwritten with NULs and the parts point into this copy, so it must live
		// as long as they are used. "work:2.1" becomes "work", "2" and "1". The enclosing block
		// lets the gotos above pass these initializations.
		std::string copy = target;
		char *session_part = nullptr, *window_part = nullptr;
		char *pane_part = nullptr;
		bool window_only = false, pane_only = false;

		// With a colon, a period counts only after it: "a.b:2" is session "a.b" and window "2".
		// Without one, "2.1" is window "2" and pane "1".
		char *colon = strchr(copy.data(), ':');
		if (colon != nullptr)
			*colon++ = '\0';
		char *period;
		if (colon == nullptr)
			period = strchr(copy.data(), '.');
		else
			period = strchr(colon, '.');
		if (period != nullptr)
			*period++ = '\0';

		if (colon != nullptr && period != nullptr) {
			session_part = copy.data();
			window_part = colon;
			window_only = true;
			pane_part = period;
			pane_only = true;
		} else if (colon != nullptr) {
			session_part = copy.data();
			window_part = colon;
			window_only = true;
		} else if (period != nullptr) {
			window_part = copy.data();
			pane_part = period;
			pane_only = true;
		} else {
			// No separator: the first character tells an id's kind, and otherwise the type the
			// caller wants decides what the text is.
			if (copy[0] == '$')
				session_part = copy.data();
			else if (copy[0] == '@')
				window_part = copy.data();
			else if (copy[0] == '%')
				pane_part = copy.data();
			else {
				switch (type) {
				case CMD_FIND_SESSION:
					session_part = copy.data();
					break;
				case CMD_FIND_WINDOW:
					window_part = copy.data();
					break;
				case CMD_FIND_PANE:
					pane_part = copy.data();
					break;
				}
			}
		}

		// The exact flags go into fs->flags, where the lookup functions read them; the local flags
		// stay unchanged.
		if (session_part != nullptr && *session_part == '=') {
			session_part++;
			fs->flags |= CMD_FIND_EXACT_SESSION;
		}
		if (window_part != nullptr && *window_part == '=') {
			window_part++;
			fs->flags |= CMD_FIND_EXACT_WINDOW;
		}

		// An empty part counts as not given, so "work:" names just a session and ":2" just a
		// window. window_only and pane_only keep their values, since the separator was still
		// typed.
		if (session_part != nullptr && *session_part == '\0')
			session_part = nullptr;
		if (window_part != nullptr && *window_part == '\0')
			window_part = nullptr;
		if (pane_part != nullptr && *pane_part == '\0')
			pane_part = nullptr;

		const char *session_name = session_part;
		const char *window_name = window_part;
		const char *pane_name = pane_part;
		// Mapped after the "=" is removed, so "={last}" turns into "!" with exact matching on and
		// is looked up as a name.
		if (window_name != nullptr) {
			window_name = cmd_find_map_table(cmd_find_window_table,
			    window_name);
		}
		if (pane_name != nullptr)
			pane_name = cmd_find_map_table(cmd_find_pane_table,
			    pane_name);

		log_debug("%s: target %s is %s%s%s%s%s%s", __func__, target,
		    session_name == nullptr ? "" : "session ",
		    session_name == nullptr ? "" : session_name,
		    window_name == nullptr ? "" : "window ",
		    window_name == nullptr ? "" : window_name,
		    pane_name == nullptr ? "" : "pane ",
		    pane_name == nullptr ? "" : pane_name);

		if (pane_name != nullptr && (flags & CMD_FIND_WINDOW_INDEX)) {
			cmd_find_error(item, flags, "%s",
			    "can't specify pane here");
			goto error;
		}

		if (session_name != nullptr) {
			if (cmd_find_get_session(fs, session_name) != 0) {
				cmd_find_error(item, flags,
				    build_text.find_session, session_name);
				goto error;
			}

			if (window_name == nullptr && pane_name == nullptr) {
				fs->wl = fs->s->curw;
				// No window was named, so no index is reported although wl is set.
				fs->idx = -1;
				fs->w = fs->wl == nullptr ? nullptr :
				    fs->wl->window;
				fs->wp = fs->w == nullptr ? nullptr :
				    fs->w->active;
				goto found;
			}

			if (window_name != nullptr && pane_name == nullptr) {
				if (cmd_find_get_window_with_session(fs,
				    window_name) != 0) {
					cmd_find_error(item, flags,
					    build_text.find_window,
					    window_name);
					cmd_find_forget_window(fs);
					goto error;
				}
				// wl is null when the window part was a free index; the pane then stays null too.
				if (fs->wl != nullptr)
					fs->wp = fs->wl->window->active;
				goto found;
			}

			// Reached by targets such as "work:.1", where the window part is empty.
			if (window_name == nullptr && pane_name != nullptr) {
				if (cmd_find_get_pane_with_session(fs,
				    pane_name) != 0) {
					cmd_find_error(item, flags,
					    build_text.find_pane, pane_name);
					fs->wp = nullptr;
					goto error;
				}
				goto found;
			}

			if (cmd_find_get_window_with_session(fs,
			    window_name) != 0) {
				cmd_find_error(item, flags,
				    build_text.find_window, window_name);
				cmd_find_forget_window(fs);
				goto error;
			}
			if (cmd_find_pane_in_window(fs, item, flags,
			    pane_name) != 0)
				goto error;
			goto found;
		}

		// Without a session part the window is looked for from the current session: "edit.1" may
		// also take "edit" as a session name, while ":edit.1" may not.
		if (window_name != nullptr && pane_name != nullptr) {
			if (cmd_find_get_window(fs, window_name,
			    window_only) != 0) {
				cmd_find_error(item, flags,
				    build_text.find_window, window_name);
				cmd_find_forget_window(fs);
				goto error;
			}
			if (cmd_find_pane_in_window(fs, item, flags,
			    pane_name) != 0)
				goto error;
			goto found;
		}

		if (window_name != nullptr && pane_name == nullptr) {
			if (cmd_find_get_window(fs, window_name,
			    window_only) != 0) {
				cmd_find_error(item, flags,
				    build_text.find_window, window_name);
				cmd_find_forget_window(fs);
				goto error;
			}
			// As above, a free index leaves no winlink to take a pane from.
			if (fs->wl != nullptr)
				fs->wp = fs->wl->window->active;
			goto found;
		}

		// A lone pane text may fall back to a window or session, but ".1" has its period and is
		// tried as a pane alone.
		if (window_name == nullptr && pane_name != nullptr) {
			if (cmd_find_get_pane(fs, pane_name, pane_only) != 0) {
				cmd_find_error(item, flags,
				    build_text.find_pane, pane_name);
				// Not only a pane: the text was tried as a
				// window as well.
				if (pane_only)
					fs->wp = nullptr;
				else
					cmd_find_forget_window(fs);
				goto error;
			}
			goto found;
		}
	}

// Reached for a missing or empty target, and for one whose parts are all empty, such as ":".
current:
	cmd_find_copy_state(fs, fs->current);
	// A caller that wants an index was not given one, so the current window's index must not pass
	// for it.
	if (flags & CMD_FIND_WINDOW_INDEX)
		fs->idx = -1;
	goto found;

error:
	fs->current = nullptr;
	log_debug("%s: error", __func__);
	// Returns success with whatever was found, so a caller using CMD_FIND_CANFAIL has to look at
	// the state itself.
	if (flags & CMD_FIND_CANFAIL)
		return 0;
	return -1;

found:
	fs->current = nullptr;
	cmd_find_log_state(__func__, fs);
	return 0;
}

// Whether a client's terminal path names target ("/dev/" may be left
// off).
static bool
cmd_find_client_matches(client *c, const char *copy)
{
	if (c->name == copy)
		return true;
	const char *path = c->ttyname.c_str();
	// Without this, an empty target would equal the empty path of a client that has no terminal
	// name.
	if (*path == '\0')
		return false;
	if (strcmp(copy, path) == 0)
		return true;
	if (strncmp(path, "/dev/", 5) == 0 && strcmp(copy, path + 5) == 0)
		return true;
	return false;
}

// Without a target, takes the item's client if it has a session, then the best client for the pane
// it runs inside, then the best client of the best session. With a target, the first client with a
// session that matches by name or terminal path is returned. Null means none was found, and it is
// reported unless quiet is set.
client *
cmd_find_client(cmdq_item *item, const char *target, bool quiet)
{
	client *c;

	if (target == nullptr) {
		c = cmd_find_item_client(item);
		// A client without a session, such as one running a single command, cannot be the result,
		// so it serves just to find the pane it is in.
		if (c == nullptr || c->session == nullptr) {
			cmd_find_state fs;
			window_pane *wp = cmd_find_inside_pane(c);
			if (wp != nullptr) {
				cmd_find_clear_state(&fs, CMD_FIND_QUIET);
				// The window is all that the session search needs; the rest of this state stays
				// empty.
				fs.w = wp->window;
				if (cmd_find_best_session_with_window(&fs) == 0)
					c = cmd_find_best_client(fs.s);
				else
					c = nullptr;
			} else {
				session *s = cmd_find_best_session(nullptr, 0,
				    CMD_FIND_QUIET);
				c = s == nullptr ? nullptr :
				    cmd_find_best_client(s);
			}
		}
		if (c == nullptr && !quiet)
			cmd_find_report(item, "no current client");
		log_debug("%s: no target, return %p", __func__, (void *)c);
		return c;
	}

	std::string copy = target;
	// One trailing colon is dropped, so "pts/3:" names the same client as "pts/3".
	if (!copy.empty() && copy.back() == ':')
		copy.pop_back();

	c = nullptr;
	for (client *loop : clients) {
		if (loop->session == nullptr)
			continue;
		if (cmd_find_client_matches(loop, copy.c_str())) {
			c = loop;
			break;
		}
	}
	if (c == nullptr && !quiet) {
		std::string text = xstrformat(build_text.find_client,
		    copy.c_str());
		// The message shows the text without its trailing colon, as it was compared.
		cmd_find_report(item, text.c_str());
	}
	log_debug("%s: target %s, return %p", __func__, target, (void *)c);
	return c;
}
