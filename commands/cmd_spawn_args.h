// What the commands that start programs or place panes read from their
// arguments: the extra environment of -e, the common part of the spawn
// context, and the size of a new layout cell from -l or -p.
//
// The environment is built fresh for each command and freed with the
// returned holder. Sizes are worked out in 64 bits, so that a large
// percentage of a large pane cannot wrap; a result that does not fit an int
// is given as INT_MAX, which no layout can make room for.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>

struct args;
struct cmdq_item;
struct environment;
struct spawn_context;
struct window_pane;
enum class layout_type : uint32_t;

struct cmd_environ_free {
	void operator()(environment *env) const;
};
using cmd_unique_environ = std::unique_ptr<environment, cmd_environ_free>;

// Every value of -e, in the order given, put as NAME=value.
cmd_unique_environ cmd_spawn_environ(const args *a);

// Fills what every spawning command gives alike: the item, the command
// arguments, the extra environment env, the -c directory and index -1.
void cmd_spawn_fill(spawn_context *sc, cmdq_item *item, const args *a,
    environment *env);

// How one command reads -l and -p: what its message for a bad number says
// before the number's fault ("too large"...), in each case, and the largest
// -p.
struct cmd_size_rules {
	const char *lines_error;	// -l N
	const char *percent_error;	// -l N%
	const char *p_error;		// -p N
	long long p_max;
};

// The size of a new cell beside a pane that is cur cells along the split:
// -l as cells, or ending in "%" as a percentage of cur; else -p as a
// percentage; else -1 (half). False with *cause set when a number is bad.
bool cmd_spawn_size(const args *a, u_int cur, const cmd_size_rules &rules,
    int *size, std::string *cause);
// The same for a split of wp: left-right with -h (along its width), else
// top-bottom (along its height); the direction goes to *type.
bool cmd_spawn_split_size(const args *a, window_pane *wp,
    const cmd_size_rules &rules, layout_type *type, int *size,
    std::string *cause);
