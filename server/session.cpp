/*
 * Keeps the server's sessions, their window links and the groups whose members mirror each other's
 * windows. Sessions are found by name, so creating, renaming and destroying keep the map's key in
 * step with s->name. Attaching and detaching change one session's links and then copy the result
 * to the other group members, while selecting goes through session_set_current, which maintains
 * the last-window stack. Destroying takes a session out of the map, its group and its windows at
 * once; the record is freed later from the event loop, when no reference is left.
 */
#include "server/session.h"

#include "server/environ.h"
#include "server/log.h"
#include "server/notify.h"
#include "server/object_id.h"
#include "server/options.h"
#include "server/proc.h"
#include "server/resize.h"
#include "server/server_client.h"
#include "server/window.h"
#include "server/xmalloc.h"
#include "terminal/tty.h"

#include <bsd/stdlib.h>

#include <algorithm>
#include <climits>

session_tree sessions;
session_group_tree session_groups;
u_int next_session_id;

static void session_group_remove(session *s);
static void session_group_synchronize1(session *target, session *s);

bool
session_alive(const session *s)
{
	// A walk, not a lookup by name: s may be a destroyed record whose
	// name is no longer a key.
	for (const auto &[name, s2] : sessions) {
		if (s2 == s)
			return true;
	}
	return false;
}

session *
session_find(std::string_view name)
{
	auto it = sessions.find(name);
	return it == sessions.end() ? nullptr : it->second;
}

session *
session_find_by_id(u_int id)
{
	for (const auto &[name, s] : sessions) {
		if (s->id == id)
			return s;
	}
	return nullptr;
}

session *
session_find_by_id_str(const char *s)
{
	u_int id;
	return object_id_parse(s, '$', &id) ? session_find_by_id(id) : nullptr;
}

bool
session_check_name(std::string_view name)
{
	return !name.empty() && name.find_first_of(":.") ==
	    std::string_view::npos;
}

// The list is a copy, so callers may destroy sessions while walking it. An entry further on may
// then be dead, which session_alive tells.
std::vector<session *>
session_list()
{
	std::vector<session *> list;
	list.reserve(sessions.size());
	for (const auto &[name, s] : sessions)
		list.push_back(s);
	return list;
}

// The session takes over env and oo, which session_free releases, and copies tio. A given name
// must not be in use, since emplace leaves an existing entry alone; prefix matters only without a
// name.
session *
session_create(const char *prefix, const char *name, const char *cwd,
    environment *env, struct options *oo, const termios *tio)
{
	auto *s = new session;
	s->cwd = cwd != nullptr ? cwd : "";
	s->environ = env;
	s->options = oo;
	status_update_saved(s);
	if (tio != nullptr)
		s->tio = std::make_unique<termios>(*tio);

	if (name != nullptr) {
		s->name = name;
		s->id = next_session_id++;
	} else {
		// Ids drawn while the name is taken are used up.
		do {
			s->id = next_session_id++;
			if (prefix != nullptr)
				s->name = xstrformat("%s-%u", prefix, s->id);
			else
				s->name = xstrformat("%u", s->id);
		} while (session_find(s->name) != nullptr);
	}
	sessions.emplace(s->name, s);
	log_debug("new session %s $%u", s->name.c_str(), s->id);

	if (gettimeofday(&s->creation_time, nullptr) != 0)
		fatal("gettimeofday failed");
	session_update_activity(s, &s->creation_time);

	return s;
}

void
session_add_ref(session *s, const char *from)
{
	s->references++;
	log_debug("%s: %s %s, now %d", __func__, s->name.c_str(), from,
	    s->references);
}

static void
session_free(int, short, void *arg)
{
	auto *s = static_cast<session *>(arg);

	log_debug("session %s freed (%d references)", s->name.c_str(),
	    s->references);
	if (s->references != 0)
		return;
	environ_free(s->environ);
	options_free(s->options);
	delete s;
}

void
session_remove_ref(session *s, const char *from)
{
	s->references--;
	log_debug("%s: %s %s, now %d", __func__, s->name.c_str(), from,
	    s->references);

	// Freed on the next loop turn, so the record stays valid for the rest
	// of this one.
	if (s->references == 0) {
		timeval tv = {0, 0};
		if (event_base_once(proc_event_base(), -1, EV_TIMEOUT,
		    session_free, s, &tv) != 0)
			fatalx("event_base_once failed");
	}
}

void
session_destroy(session *s, int notify, const char *from)
{
	log_debug("session %s destroyed (%s)", s->name.c_str(), from);

	s->curw = nullptr;
	auto it = sessions.find(s->name);
	if (it != sessions.end() && it->second == s)
		sessions.erase(it);

	if (notify)
		notify_session("session-closed", s);

	s->tio.reset();
	s->lock_timer.reset();

	session_group_remove(s);

	// lastw points to links held in windows, so it is emptied before they are removed.
	s->lastw.clear();
	while (!s->windows.empty()) {
		winlink *wl = s->windows.begin()->second;
		notify_session_window("window-unlinked", s,
		    wl->window);
		winlink_remove(&s->windows, wl);
	}

	s->cwd.clear();
	session_remove_ref(s, __func__);
}

// The map is keyed by name, so the entry comes out under the old name and goes back under the new
// one. A session already destroyed is renamed without returning to the map.
void
session_set_name(session *s, std::string_view name)
{
	bool alive = false;
	auto it = sessions.find(s->name);
	if (it != sessions.end() && it->second == s) {
		sessions.erase(it);
		alive = true;
	}
	s->name = name;
	if (alive)
		sessions.emplace(s->name, s);
}

static void
session_lock_timer(int, short, void *arg)
{
	auto *s = static_cast<session *>(arg);

	if (s->attached == 0)
		return;
	log_debug("session %s locked, activity time %lld", s->name.c_str(),
	    (long long)s->activity_time.tv_sec);
	server_lock_session(s);
	recalculate_sizes();
}

void
session_update_activity(session *s, const timeval *from)
{
	s->last_activity_time = s->activity_time;
	if (from == nullptr)
		gettimeofday(&s->activity_time, nullptr);
	else
		s->activity_time = *from;

	log_debug("session $%u %s activity %lld.%06d (last %lld.%06d)", s->id,
	    s->name.c_str(), (long long)s->activity_time.tv_sec,
	    (int)s->activity_time.tv_usec,
	    (long long)s->last_activity_time.tv_sec,
	    (int)s->last_activity_time.tv_usec);

	// Each activity restarts the lock countdown: with lock-after-time 300 it runs out 300 seconds
	// after the last one. It stays stopped when the option is 0 or no client is attached.
	if (s->lock_timer != nullptr)
		evtimer_del(s->lock_timer.get());
	else {
		s->lock_timer.reset(evtimer_new(proc_event_base(),
		    session_lock_timer, s));
	}

	if (s->attached != 0) {
		long long after = options_get_number(s->options,
		    "lock-after-time");
		if (after != 0) {
			timeval tv = {(time_t)after, 0};
			evtimer_add(s->lock_timer.get(), &tv);
		}
	}
}

session *
session_next_session(session *s)
{
	if (sessions.empty() || !session_alive(s))
		return nullptr;
	// A live session is in the map under its name, so the iterator can be stepped. The order
	// wraps: with a, b and c, the one after c is a. A lone session yields null.
	auto it = sessions.find(s->name);
	++it;
	if (it == sessions.end())
		it = sessions.begin();
	return it->second == s ? nullptr : it->second;
}

session *
session_previous_session(session *s)
{
	if (sessions.empty() || !session_alive(s))
		return nullptr;
	auto it = sessions.find(s->name);
	if (it == sessions.begin())
		it = sessions.end();
	--it;
	return it->second == s ? nullptr : it->second;
}

bool
session_has(session *s, window *w)
{
	for (winlink *wl : w->winlinks) {
		if (wl->session == s)
			return true;
	}
	return false;
}

bool
session_is_linked(session *s, window *w)
{
	// Links are counted, not references: alerts and notifications hold
	// references of their own that must not make a window look shared.
	u_int links = (u_int)w->winlinks.size();
	// In a group of two, a window with 2 links is just the group's own; a third link makes it
	// count as linked elsewhere.
	session_group *sg = session_group_contains(s);
	if (sg != nullptr)
		return links != session_group_count(sg);
	return links != 1;
}

winlink *
session_attach(session *s, window *w, int idx, std::string *cause)
{
	winlink *wl = winlink_add(&s->windows, idx);
	if (wl == nullptr) {
		if (cause != nullptr)
			*cause = xstrformat("index in use: %d", idx);
		return nullptr;
	}
	wl->session = s;
	winlink_set_window(wl, w);
	notify_session_window("window-linked", s, w);

	session_group_synchronize_from(s);
	return wl;
}

// Moves the current window away from wl before it goes: to the last
// window, else the previous one, else the next one.
static void
session_leave(session *s, winlink *wl)
{
	// Each call returns 0 only when it moved, so the next is tried after a -1 or 1. With a single
	// window all three fail, the wrap coming back to wl itself, and curw stays on wl.
	if (s->curw == wl && session_last(s) != 0 &&
	    session_previous(s, 0) != 0)
		session_next(s, 0);
}

int
session_detach(session *s, winlink *wl)
{
	session_leave(s, wl);

	wl->flags &= ~WINLINK_ALERTFLAGS;
	notify_session_window("window-unlinked", s, wl->window);
	// If wl was current, session_leave may just have pushed it onto lastw, so the stack is cleaned
	// only after that call.
	winlink_stack_remove(&s->lastw, wl);
	if (s->curw == wl)
		s->curw = nullptr;
	winlink_remove(&s->windows, wl);

	// The other members copy the reduced set here. If s is now empty, session_group_synchronize1
	// returns at once and they keep their windows.
	session_group_synchronize_from(s);

	if (s->windows.empty()) {
		session_destroy(s, 1, __func__);
		return 1;
	}
	return 0;
}

static bool
session_next_alert(winlink *wl)
{
	return (wl->flags & WINLINK_ALERTFLAGS) != 0;
}

// Goes to the next link by index, wrapping to the first: from 7 among 1, 4 and 7 it goes to 1.
// With alert set it stops only at flagged links, and returns -1 if there are none.
int
session_next(session *s, int alert)
{
	if (s->curw == nullptr)
		return -1;

	winlink *wl = winlink_next(s->curw);
	while (alert && wl != nullptr && !session_next_alert(wl))
		wl = winlink_next(wl);
	if (wl == nullptr) {
		wl = s->windows.empty() ? nullptr : s->windows.begin()->second;
		while (alert && wl != nullptr && !session_next_alert(wl))
			wl = winlink_next(wl);
	}
	return session_set_current(s, wl);
}

int
session_previous(session *s, int alert)
{
	if (s->curw == nullptr)
		return -1;

	winlink *wl = winlink_previous(s->curw);
	while (alert && wl != nullptr && !session_next_alert(wl))
		wl = winlink_previous(wl);
	if (wl == nullptr) {
		wl = s->windows.empty() ? nullptr :
		    s->windows.rbegin()->second;
		while (alert && wl != nullptr && !session_next_alert(wl))
			wl = winlink_previous(wl);
	}
	return session_set_current(s, wl);
}

int
session_select(session *s, int idx)
{
	return session_set_current(s, winlink_find_by_index(&s->windows, idx));
}

int
session_last(session *s)
{
	if (s->lastw.empty())
		return -1;
	return session_set_current(s, s->lastw.front());
}

// Returns 0 after a change, 1 if wl is already current and -1 for a null link; session_leave
// relies on 0 meaning a real move.
int
session_set_current(session *s, winlink *wl)
{
	if (wl == nullptr)
		return -1;
	if (wl == s->curw)
		return 1;

	winlink_stack_remove(&s->lastw, wl);
	winlink_stack_push(&s->lastw, s->curw);
	s->curw = wl;
	winlink_clear_flags(wl);
	window_update_activity(wl->window);
	tty_update_window_offset(wl->window);
	notify_session("session-window-changed", s);
	return 0;
}

// The first winlink in wwl (in index order) showing w.
static winlink *
session_first_link(winlinks *wwl, window *w)
{
	return w == nullptr ? nullptr : winlink_find_by_window(wwl, w);
}

void
session_renumber_windows(session *s)
{
	// The old links live on until the end: curw and lastw still point to them, and each window
	// keeps a link while the new ones are made. With base-index 1, links 2, 5 and 9 become 1, 2
	// and 3, and a current 5 gives new_curidx 2.
	winlinks old_windows;
	old_windows.swap(s->windows);

	int idx = (int)options_get_number(s->options, "base-index");
	int new_curidx = 0;
	for (const auto &[oldidx, wl] : old_windows) {
		winlink *wl_new = winlink_add(&s->windows, idx);
		wl_new->session = s;
		winlink_set_window(wl_new, wl->window);
		wl_new->flags |= wl->flags & WINLINK_ALERTFLAGS;
		if (wl == s->curw)
			new_curidx = idx;
		idx++;
	}

	winlink_stack old_lastw;
	old_lastw.swap(s->lastw);
	for (winlink *wl : old_lastw) {
		// The numbers have changed, so entries are matched by window instead of index, in their
		// old order.
		winlink *wl_new = session_first_link(&s->windows, wl->window);
		if (wl_new != nullptr)
			s->lastw.push_back(wl_new);
	}

	s->curw = winlink_find_by_index(&s->windows, new_curidx);

	while (!old_windows.empty())
		winlink_remove(&old_windows, old_windows.begin()->second);
}

session_group *
session_group_contains(session *target)
{
	for (const auto &[name, sg] : session_groups) {
		for (session *s : sg->sessions) {
			if (s == target)
				return sg;
		}
	}
	return nullptr;
}

session_group *
session_group_find(std::string_view name)
{
	auto it = session_groups.find(name);
	return it == session_groups.end() ? nullptr : it->second;
}

session_group *
session_group_new(std::string_view name)
{
	session_group *sg = session_group_find(name);
	if (sg != nullptr)
		return sg;
	sg = new session_group;
	sg->name = name;
	session_groups.emplace(sg->name, sg);
	return sg;
}

void
session_group_add(session_group *sg, session *s)
{
	if (session_group_contains(s) == nullptr)
		sg->sessions.push_back(s);
}

static void
session_group_remove(session *s)
{
	session_group *sg = session_group_contains(s);
	if (sg == nullptr)
		return;
	// The last member to leave takes the group with it, so a group pointer must not be used after
	// its last session is destroyed.
	std::erase(sg->sessions, s);
	if (sg->sessions.empty()) {
		session_groups.erase(sg->name);
		delete sg;
	}
}

u_int
session_group_count(session_group *sg)
{
	return (u_int)sg->sessions.size();
}

u_int
session_group_attached_count(session_group *sg)
{
	u_int attached = 0;
	for (session *s : sg->sessions)
		attached += s->attached;
	return attached;
}

// Copies from the first other member only, since the members mirror each other.
// session_group_synchronize_from works the opposite way and pushes one session out to the rest.
void
session_group_synchronize_to(session *s)
{
	session_group *sg = session_group_contains(s);
	if (sg == nullptr)
		return;
	for (session *target : sg->sessions) {
		if (target != s) {
			session_group_synchronize1(target, s);
			return;
		}
	}
}

void
session_group_synchronize_from(session *target)
{
	session_group *sg = session_group_contains(target);
	if (sg == nullptr)
		return;
	// A copy: synchronising never changes membership, but be safe
	// against a member list that moves underneath.
	std::vector<session *> members = sg->sessions;
	for (session *s : members) {
		if (s != target)
			session_group_synchronize1(target, s);
	}
}

// Makes s a copy of target: the same windows at the same indexes, with the
// current window and last-window stack of s kept where those indexes still
// exist.
static void
session_group_synchronize1(session *target, session *s)
{
	if (target->windows.empty())
		return;	// about to be destroyed

	// If the current index is gone from target, s moves away while its old links are still there
	// to walk. Say s has 0, 1 and 2, current 1 and lastw 2, 0, and target has 0 and 2:
	// session_last selects 2 and lastw becomes 1, 0; the rebuild below drops 1, leaving 0.
	if (s->curw != nullptr &&
	    winlink_find_by_index(&target->windows, s->curw->idx) == nullptr)
		session_leave(s, s->curw);

	winlinks old_windows;
	old_windows.swap(s->windows);

	for (const auto &[idx, wl] : target->windows) {
		winlink *wl2 = winlink_add(&s->windows, wl->idx);
		wl2->session = s;
		winlink_set_window(wl2, wl->window);
		notify_session_window("window-linked", s,
		    wl2->window);
		wl2->flags |= wl->flags & WINLINK_ALERTFLAGS;
	}

	// curw still points to an old link, which is not yet removed, so its index can be read to find
	// the new one.
	if (s->curw != nullptr)
		s->curw = winlink_find_by_index(&s->windows, s->curw->idx);
	// Had none, or the window it moved to is gone too (target changed
	// several indexes at once): take the target's current window.
	if (s->curw == nullptr && target->curw != nullptr)
		s->curw = winlink_find_by_index(&s->windows, target->curw->idx);

	winlink_stack old_lastw;
	old_lastw.swap(s->lastw);
	for (winlink *wl : old_lastw) {
		// Members share indexes, so entries are matched by index here, and those whose index is
		// gone are dropped.
		winlink *wl2 = winlink_find_by_index(&s->windows, wl->idx);
		if (wl2 != nullptr)
			s->lastw.push_back(wl2);
	}

	while (!old_windows.empty()) {
		winlink *wl = old_windows.begin()->second;
		// The window is taken before its link goes. One that only changed index still has a link
		// in s and is not reported as unlinked.
		window *w = wl->window;
		if (winlink_find_by_window(&s->windows, w) == nullptr) {
			notify_session_window("window-unlinked", s,
			    w);
		}
		winlink_remove(&old_windows, wl);
	}
}
