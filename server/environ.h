// Environment sets: named values for the programs ferl starts.
//
// The server keeps one global set, global_environ (the server's own
// environment at start-up), and one per session; each client carries the
// environment it identified with. An entry may be cleared: the name stays
// with no value, which keeps the name out of a child's environment even when
// a wider set has it. A set owns its entries; entry pointers stay valid until
// that name is unset or the set is freed.
//
// A child's environment is the global set with the session's set over it,
// TERM and FERL (environ_for_session); environ_push then makes it the whole
// environment of a freshly forked child.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

struct environment;
struct options;
struct session;

struct environ_entry {
	environment *owner;
	std::string name;
	std::optional<std::string> value;	// none when cleared
};

struct environment {
	std::map<std::string, environ_entry, std::less<>> entries;
};

extern environment *global_environ;

environment *environ_create();
void environ_free(environment *env);
environ_entry *environ_first(environment *env);
environ_entry *environ_next(environ_entry *envent);
// Finds cleared entries too.
environ_entry *environ_find(environment *env, std::string_view name);
void environ_set(environment *env, std::string_view name, const char *fmt,
    ...) __attribute__((format(printf, 3, 4)));
void environ_clear(environment *env, std::string_view name);
// NAME=value; the value may hold further "=". A text without "=" is ignored.
void environ_put(environment *env, std::string_view text);
void environ_unset(environment *env, std::string_view name);
void environ_copy(environment *src, environment *dst);
// Copies the variables that the update-environment option of oo (or its
// parents) names from src to dst, clearing in dst those src lacks.
void environ_update(options *oo, environment *src, environment *dst);
// Makes env the calling process's whole environment. Only for a freshly
// forked child.
void environ_push(environment *env);
void environ_log(environment *env, const char *fmt, ...)
    __attribute__((format(printf, 2, 3)));

// The environment for a program started in session s (null for none): the
// global set, the session's set over it, TERM from default-terminal unless
// no_term, and FERL. The caller frees it.
environment *environ_for_session(session *s, bool no_term);
// The same from the session's parts: its set (null for none) and id (-1 for
// none).
environment *environ_for_child(environment *session_env, int session_id,
    bool no_term);
