// Key tables and key bindings.
//
// A key table is a named set of bindings ordered by key; every table is in
// the registry key_tables, ordered by name. A client is always in one table
// (root, prefix after the prefix key, or a mode's table) and holds a
// reference on it, so a table taken out of the registry stays valid until
// the last client leaves it. A binding owns one reference on its command
// list: a binding replaced or removed while its commands are queued does
// not take them away.
//
// key_bindings_init installs the default bindings once at server start: it
// queues their bind-key commands on the global queue, so they are in place
// before any client's command runs.
#pragma once

#include "commands/key_code.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct client;
struct cmd_find_state;
struct cmd_list;
struct cmdq_item;
struct mouse_event;

constexpr int KEY_BINDING_REPEAT = 0x1;	// may repeat (bind-key -r)

struct key_binding {
	key_code key = KEYCODE_NONE;	// as bound, KEYCODE_XTERM included
	cmd_list *cmdlist = nullptr;	// one reference held
	std::optional<std::string> note;
	int flags = 0;

	key_binding() = default;
	key_binding(const key_binding &) = delete;
	key_binding &operator=(const key_binding &) = delete;
	~key_binding();
};

struct key_table {
	std::string name;
	std::map<key_code, std::unique_ptr<key_binding>> key_bindings;
	int references = 1;	// the registry's, while in it
};

using key_table_tree = std::map<std::string, key_table *, std::less<>>;
extern key_table_tree &key_tables;

// The named table; when missing, a new empty one (one reference, the
// registry's) if create is set, else null.
key_table *key_bindings_get_table(const char *name, bool create);
key_table *key_bindings_first_table();
key_table *key_bindings_next_table(key_table *table);
// Drops a reference; the last one frees the table and its bindings.
void key_bindings_unref_table(key_table *table);

// The binding of exactly that key, or null.
key_binding *key_bindings_get(key_table *table, key_code key);
key_binding *key_bindings_first(key_table *table);
key_binding *key_bindings_next(key_table *table, key_binding *bd);

// Binds key in the named table (made when missing), replacing the key's
// binding; takes over the caller's reference on cmdlist.
void key_bindings_add(const char *name, key_code key, const char *note,
    bool repeat, cmd_list *cmdlist);
// Removes the key's binding; a table left empty leaves the registry.
void key_bindings_remove(const char *name, key_code key);
// Takes the table out of the registry; its clients go back to their
// default tables.
void key_bindings_remove_table(const char *name);

// Queues the binding's commands for the client, after item when given,
// else at the end of the client's queue. A read-only client may run only
// commands allowed to it; otherwise it is told "client is read-only".
// Returns the last new item, after which a following key's commands go.
cmdq_item *key_bindings_dispatch(key_binding *bd, cmdq_item *item, client *c,
    const mouse_event *m, cmd_find_state *fs);

// Queues the default bindings on the global queue; a default that does not
// parse is fatal.
void key_bindings_init();
// The default bindings' command strings, in installation order.
const std::vector<std::string> &key_bindings_defaults();
