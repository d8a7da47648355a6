// The older build's hook sets (the records are in server/hooks.h): the
// global set, whose parent is none, and one set per session whose parent is
// the global set, made when first asked for and freed with the session.
// Commands that run a hook find it through cmdq_hook_lists.
#pragma once

#include "server/hooks.h"

struct session;

extern hooks *global_hooks;

// The session's set, or the global set for no session.
hooks *hooks_get(session *s);
hooks *hooks_create(hooks *parent);
void hooks_free(hooks *hh);

// In name order.
hook *hooks_first(hooks *hh);
hook *hooks_next(hook *h);

// Replaces any hook of that name; the set takes a reference of its own.
void hooks_add(hooks *hh, const char *name, cmd_list *cmdlist);
void hooks_remove(hooks *hh, const char *name);
// The hook in the set or, failing that, in its parents.
hook *hooks_find(hooks *hh, const char *name);

// set-hook and show-hooks of the older build, on these sets.
struct cmd_entry;
extern const cmd_entry cmd_set_hook_entry_older;
extern const cmd_entry cmd_show_hooks_entry_older;
