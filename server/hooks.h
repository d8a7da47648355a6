// Hook sets, as the older build keeps hooks: each session has a set of
// named command lists whose parent is the global set, and a name missing
// from a set is looked for in its parent. The current build keeps hooks as
// options instead and never makes a set; the records are here so that a
// session has one layout in both builds (older/hooks.h has the operations).
#pragma once

#include <map>
#include <memory>
#include <string>

struct cmd_list;
struct hooks;

void cmd_list_free(cmd_list *list);	// commands/cmd.h

struct hook {
	std::string name;
	cmd_list *cmdlist = nullptr;	// one reference
	hooks *set = nullptr;		// the set holding it

	hook() = default;
	hook(const hook &) = delete;
	hook &operator=(const hook &) = delete;
	~hook()
	{
		if (cmdlist != nullptr)
			cmd_list_free(cmdlist);
	}
};

struct hooks {
	// By name, in byte order.
	std::map<std::string, std::unique_ptr<hook>, std::less<>> tree;
	hooks *parent = nullptr;	// none for the global set
};
