// Sessions and session groups.
//
// A session is a named set of windows, each linked into it at an index
// through a winlink (server/window.h). Every live session is in the
// registry `sessions`, ordered by name; ids come from a counter that only
// grows. A session owns its winlinks (each holds one reference on its
// window), its options, environment, terminal settings and name.
//
// Sessions are reference-counted: session_destroy takes a session out of
// `sessions` (session_alive is then false) and drops the creation
// reference; the record itself is freed on the next event-loop turn once
// no reference is left, so a pointer stays usable for the rest of the turn
// it was destroyed in and for as long as a reference is held.
//
// Sessions in a session_group show the same windows at the same indexes:
// any change of one member's winlinks is copied to the others
// (session_group_synchronize_from).
#pragma once

#include "server/event_owner.h"
#include "server/hooks.h"

#include <sys/time.h>
#include <sys/types.h>
#include <termios.h>

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct environment;
struct options;
struct window;
struct winlink;

// A session's winlinks by index.
using winlinks = std::map<int, winlink *>;
// The last-window stack: most recently left first.
using winlink_stack = std::vector<winlink *>;

constexpr int SESSION_PASTING = 0x1;
constexpr int SESSION_ALERTED = 0x2;

struct session_group;

struct session {
	u_int id = 0;
	std::string name;
	std::string cwd;

	timeval creation_time = {};
	timeval last_attached_time = {};
	timeval activity_time = {};
	timeval last_activity_time = {};

	unique_event lock_timer;

	winlink *curw = nullptr;
	winlink_stack lastw;
	winlinks windows;

	int statusat = 1;
	u_int statuslines = 1;

	struct options *options = nullptr;

	int flags = 0;
	u_int attached = 0;

	std::unique_ptr<termios> tio;
	environment *environ = nullptr;

	// The session's own hooks in the older build, made when first asked
	// for; the current build keeps hooks in the options.
	std::unique_ptr<struct hooks> hooks;

	int references = 1;
};

struct session_group {
	std::string name;
	std::vector<session *> sessions;	// in the order they joined
};

using session_tree = std::map<std::string, session *, std::less<>>;
using session_group_tree = std::map<std::string, session_group *,
    std::less<>>;

extern session_tree sessions;
extern session_group_tree session_groups;
extern u_int next_session_id;

// Lookup and identity.
bool session_alive(const session *s);
session *session_find(std::string_view name);
session *session_find_by_id(u_int id);
session *session_find_by_id_str(const char *s);
bool session_check_name(std::string_view name);
// A copy of the sessions in name order, for walks that may destroy some.
std::vector<session *> session_list();

// Life. The caller gives the environment and options set (parent
// global_s_options), which the session then owns, and has checked a given
// name; session_create never fails.
session *session_create(const char *prefix, const char *name,
    const char *cwd, environment *env, struct options *oo,
    const termios *tio);
void session_destroy(session *s, int notify, const char *from);
void session_add_ref(session *s, const char *from);
void session_remove_ref(session *s, const char *from);
// Renames a live session, keeping `sessions` in name order.
void session_set_name(session *s, std::string_view name);
void session_update_activity(session *s, const timeval *from);

session *session_next_session(session *s);
session *session_previous_session(session *s);

// Windows of a session.
bool session_has(session *s, window *w);
bool session_is_linked(session *s, window *w);
winlink *session_attach(session *s, window *w, int idx, std::string *cause);
int session_detach(session *s, winlink *wl);
int session_next(session *s, int alert);
int session_previous(session *s, int alert);
int session_select(session *s, int idx);
int session_last(session *s);
int session_set_current(session *s, winlink *wl);
void session_renumber_windows(session *s);

// Groups.
session_group *session_group_contains(session *target);
session_group *session_group_find(std::string_view name);
session_group *session_group_new(std::string_view name);
void session_group_add(session_group *sg, session *s);
u_int session_group_count(session_group *sg);
u_int session_group_attached_count(session_group *sg);
void session_group_synchronize_to(session *s);
void session_group_synchronize_from(session *s);
