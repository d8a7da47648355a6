/*
 * Keeps named sets of variables in ordered maps and turns them into a child's environment. The
 * setters go through one find-or-add helper, so a name has a single entry per set, and the owner
 * pointer in each entry lets iteration continue from an entry alone. A child's set starts as a
 * copy of the global one, takes the session's entries over it and then TERM and FERL; environ_push
 * exports the result.
 */
#include "server/environ.h"

#include "server/ferl.h"
#include "server/log.h"
#include "server/options.h"
#include "server/session.h"
#include "server/xmalloc.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdlib>

environment *global_environ;

environment *
environ_create()
{
	return new environment;
}

void
environ_free(environment *env)
{
	delete env;
}

environ_entry *
environ_first(environment *env)
{
	if (env->entries.empty())
		return nullptr;
	return &env->entries.begin()->second;
}

// Looks up the first name after this one, so the entry must still be in its set: fetch the next
// before unsetting the current.
environ_entry *
environ_next(environ_entry *envent)
{
	environment *env = envent->owner;
	auto it = env->entries.upper_bound(envent->name);
	if (it == env->entries.end())
		return nullptr;
	return &it->second;
}

environ_entry *
environ_find(environment *env, std::string_view name)
{
	auto it = env->entries.find(name);
	if (it == env->entries.end())
		return nullptr;
	return &it->second;
}

// The entry of this name, added with no value when missing.
static environ_entry *
environ_entry_for(environment *env, std::string_view name)
{
	auto it = env->entries.find(name);
	if (it == env->entries.end()) {
		std::string key(name);
		it = env->entries.emplace(key,
		    environ_entry{ env, key, std::nullopt }).first;
	}
	return &it->second;
}

// The text is formatted before the old value is replaced, so the arguments may point into that
// value.
void
environ_set(environment *env, std::string_view name, const char *fmt, ...)
{
	va_list ap;
	va_start(ap, fmt);
	environ_entry_for(env, name)->value = xvstrformat(fmt, ap);
	va_end(ap);
}

void
environ_clear(environment *env, std::string_view name)
{
	environ_entry_for(env, name)->value.reset();
}

void
environ_put(environment *env, std::string_view text)
{
	size_t equals = text.find('=');
	if (equals == text.npos)
		return;
	environ_entry_for(env, text.substr(0, equals))->value =
	    std::string(text.substr(equals + 1));
}

void
environ_unset(environment *env, std::string_view name)
{
	auto it = env->entries.find(name);
	if (it != env->entries.end())
		env->entries.erase(it);
}

// Cleared entries are copied as cleared, so they hide a value dst already had; names found only in
// dst stay.
void
environ_copy(environment *src, environment *dst)
{
	for (auto &[name, envent] : src->entries)
		environ_entry_for(dst, name)->value = envent.value;
}

// A name src lacks is cleared, not unset: an unset DISPLAY would let the global set's DISPLAY
// through in environ_for_child.
void
environ_update(options *oo, environment *src, environment *dst)
{
	options_entry *o = options_get(oo, "update-environment");
	if (o == nullptr)
		return;
	for (options_array_item *a = options_array_first(o); a != nullptr;
	    a = options_array_next(a)) {
		const std::string &name = options_array_item_value(a)->string;
		environ_entry *envent = environ_find(src, name);
		if (envent != nullptr)
			environ_entry_for(dst, name)->value = envent->value;
		else
			environ_clear(dst, name);
	}
}

void
environ_push(environment *env)
{
	clearenv();
	// setenv refuses an empty name, which environ_put stores for a text such as "=x".
	for (auto &[name, envent] : env->entries) {
		if (envent.value && !name.empty())
			setenv(name.c_str(), envent.value->c_str(), 1);
	}
}

void
environ_log(environment *env, const char *fmt, ...)
{
	if (!log_enabled())
		return;

	va_list ap;
	va_start(ap, fmt);
	std::string prefix = xvstrformat(fmt, ap);
	va_end(ap);

	for (auto &[name, envent] : env->entries) {
		if (envent.value && !name.empty()) {
			log_debug("%s%s=%s", prefix.c_str(), name.c_str(),
			    envent.value->c_str());
		}
	}
}

environment *
environ_for_child(environment *session_env, int session_id, bool no_term)
{
	environment *env = environ_create();
	environ_copy(global_environ, env);
	if (session_env != nullptr)
		environ_copy(session_env, env);

	if (!no_term) {
		environ_set(env, "TERM", "%s",
		    options_get_string(global_options, "default-terminal"));
	}
	// Set last so that no copied FERL survives, giving for example
	// "/tmp/ferl-1000/default,4321,0"; ferl_main reads the socket path back from the part before
	// the first comma.
	environ_set(env, "FERL", "%s,%ld,%d", socket_path.c_str(),
	    (long)getpid(), session_id);
	return env;
}

environment *
environ_for_session(session *s, bool no_term)
{
	if (s == nullptr)
		return environ_for_child(nullptr, -1, no_term);
	return environ_for_child(s->environ, (int)s->id, no_term);
}
