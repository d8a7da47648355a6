/*
 * Keeps the registry of named key tables, finds and edits the bindings in them, and turns a chosen
 * binding into queued commands. The registry holds plain pointers, so erasing an entry frees
 * nothing by itself: code that erases a table must also give back the registry's reference.
 * Deleting a table destroys its bindings, and each of those releases its command list.
 */
#include "commands/key_bindings.h"

#include "commands/cmd.h"
#include "commands/cmd_queue.h"
#include "server/log.h"
#include "server/server_client.h"

// Made once and never destroyed: clients may still hold tables while the
// process exits.
key_table_tree &key_tables = *new key_table_tree;

key_binding::~key_binding()
{
	if (cmdlist != nullptr)
		cmd_list_free(cmdlist);
}

key_table *
key_bindings_get_table(const char *name, bool create)
{
	auto it = key_tables.find(std::string_view(name));
	if (it != key_tables.end())
		return it->second;
	if (!create)
		return nullptr;

	auto *table = new key_table;
	table->name = name;
	// The registry key is a separate copy of table->name; the two must stay equal, because removal
	// erases by table->name.
	key_tables.emplace(table->name, table);
	return table;
}

key_table *
key_bindings_first_table()
{
	return key_tables.empty() ? nullptr : key_tables.begin()->second;
}

key_table *
key_bindings_next_table(key_table *table)
{
	// Searching by name instead of keeping an iterator lets a walk go on after this table has left
	// the registry, as long as the table itself is still alive.
	auto it = key_tables.upper_bound(table->name);
	return it == key_tables.end() ? nullptr : it->second;
}

void
key_bindings_unref_table(key_table *table)
{
	if (table == nullptr || --table->references > 0)
		return;
	delete table;
}

key_binding *
key_bindings_get(key_table *table, key_code key)
{
	auto it = table->key_bindings.find(key);
	return it == table->key_bindings.end() ? nullptr : it->second.get();
}

key_binding *
key_bindings_first(key_table *table)
{
	if (table->key_bindings.empty())
		return nullptr;
	return table->key_bindings.begin()->second.get();
}

key_binding *
key_bindings_next(key_table *table, key_binding *bd)
{
	auto it = table->key_bindings.upper_bound(bd->key);
	return it == table->key_bindings.end() ? nullptr : it->second.get();
}

void
key_bindings_add(const char *name, key_code key, const char *note,
    bool repeat, cmd_list *cmdlist)
{
	key_table *table = key_bindings_get_table(name, true);

	// The same key sent as an xterm sequence is the same binding.
	table->key_bindings.erase(key & ~KEYCODE_XTERM);

	auto bd = std::make_unique<key_binding>();
	bd->key = key;
	bd->cmdlist = cmdlist;
	if (note != nullptr)
		bd->note = note;
	if (repeat)
		bd->flags |= KEY_BINDING_REPEAT;
	table->key_bindings[key] = std::move(bd);
}

void
key_bindings_remove(const char *name, key_code key)
{
	key_table *table = key_bindings_get_table(name, false);
	if (table == nullptr)
		return;

	table->key_bindings.erase(key & ~KEYCODE_XTERM);
	// A table that was already empty is dropped here too, even if the key was not bound in it.
	if (table->key_bindings.empty()) {
		key_tables.erase(table->name);
		key_bindings_unref_table(table);
	}
}

void
key_bindings_remove_table(const char *name)
{
	key_table *table = key_bindings_get_table(name, false);
	if (table == nullptr)
		return;

	key_tables.erase(table->name);
	for (client *c : clients) {
		if (c->keytable == table)
			server_client_set_key_table(c, nullptr);
	}
	// Given back last, so the pointer stays valid for the comparisons in the loop above.
	key_bindings_unref_table(table);
}

static cmd_retval
key_bindings_read_only(cmdq_item *item, void *)
{
	cmdq_error(item, "client is read-only");
	return CMD_RETURN_ERROR;
}

cmdq_item *
key_bindings_dispatch(key_binding *bd, cmdq_item *item, client *c,
    const mouse_event *m, cmd_find_state *fs)
{
	bool readonly = c != nullptr && (c->flags & CLIENT_READONLY);
	cmdq_item *new_item;

	// A single command without CMD_READ_ONLY_OK refuses the whole list. A null client counts as
	// not read-only.
	if (!readonly || cmd_list_all_have(bd->cmdlist, CMD_READ_ONLY_OK)) {
		new_item = cmdq_get_command(bd->cmdlist, fs, m, 0);
		if (new_item != nullptr && (bd->flags & KEY_BINDING_REPEAT))
			new_item->shared->flags |= CMDQ_SHARED_REPEAT;
	} else
		new_item = cmdq_get_callback(key_bindings_read_only, nullptr);

	if (item != nullptr)
		return cmdq_insert_after(item, new_item);
	return cmdq_append(c, new_item);
}
