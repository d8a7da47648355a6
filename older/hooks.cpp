/*
 * Keeps named command lists in sets and resolves a name by walking from a session's set through
 * its parent links, so a session's own hook hides a global one of the same name. Session sets
 * start empty and are made at the first hooks_get, already linked to global_hooks. A set owns its
 * hooks through the tree, so a hook pointer holds only until that name is removed or replaced.
 */
#include "older/hooks.h"

#include "commands/cmd.h"
#include "commands/cmd_queue.h"
#include "server/session.h"

hooks *global_hooks = hooks_create(nullptr);

hooks *
hooks_get(session *s)
{
	if (s == nullptr)
		return global_hooks;
	if (s->hooks == nullptr)
		s->hooks.reset(hooks_create(global_hooks));
	return s->hooks.get();
}

hooks *
hooks_create(hooks *parent)
{
	hooks *hh = new hooks;
	hh->parent = parent;
	return hh;
}

void
hooks_free(hooks *hh)
{
	delete hh;
}

hook *
hooks_first(hooks *hh)
{
	if (hh->tree.empty())
		return nullptr;
	return hh->tree.begin()->second.get();
}

hook *
hooks_next(hook *h)
{
	// The search is by name, strictly after h, so h must still exist: a loop that removes hooks
	// has to fetch the next one first.
	auto it = h->set->tree.upper_bound(h->name);
	if (it == h->set->tree.end())
		return nullptr;
	return it->second.get();
}

void
hooks_add(hooks *hh, const char *name, cmd_list *cmdlist)
{
	hooks_remove(hh, name);

	auto h = std::make_unique<hook>();
	h->name = name;
	h->cmdlist = cmdlist;
	cmdlist->references++;
	h->set = hh;
	hh->tree.emplace(h->name, std::move(h));
}

void
hooks_remove(hooks *hh, const char *name)
{
	auto it = hh->tree.find(std::string_view(name));
	if (it != hh->tree.end())
		hh->tree.erase(it);
}

hook *
hooks_find(hooks *hh, const char *name)
{
	for (; hh != nullptr; hh = hh->parent) {
		auto it = hh->tree.find(std::string_view(name));
		if (it != hh->tree.end())
			return it->second.get();
	}
	return nullptr;
}

// A hook is one command list, from the session's set or its parent.
bool
cmdq_hook_lists(session *s, const char *name, std::vector<cmd_list *> *lists)
{
	hook *h = hooks_find(hooks_get(s), name);
	if (h == nullptr)
		return false;
	lists->push_back(h->cmdlist);
	return true;
}
