// Formats: text with variables between "#{" and "}", expanded against a
// format_tree.
//
// A format_tree is the set of named variables that describe one client,
// session, winlink, window and pane (and the command that asked); it lives
// for one expansion or one drawing pass. A variable is plain text, a time,
// or a callback that computes its text on the first lookup and keeps it for
// the rest of the tree's life, so costly values (layout strings, process
// names, lists over every client) are only made when a format names them.
// A name is looked up as an option first, then in the tree, then in the
// environment.
//
// The tree owns its entries and holds a reference on its job-owning client
// (the client whose "#()" jobs it starts). Expansion returns new text owned
// by the caller; nothing in the language reports an error to the user: what
// is unknown or malformed expands to nothing.
//
// Expansion runs for every status line and chooser line: it allocates
// nothing per character beyond the growing output, and logs nothing unless
// logging or FORMAT_VERBOSE is on.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <cstddef>
#include <functional>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct client;
struct cmd_find_state;
struct format_budget;
struct cmdq_item;
struct environment;
struct format_entry;
struct format_names;
struct format_tree;
struct grid;
struct paste_buffer;
struct session;
struct window;
struct window_pane;
struct winlink;

// Tree flags.
constexpr int FORMAT_STATUS = 0x1;	// a changed #() job redraws the status
constexpr int FORMAT_FORCE = 0x2;	// re-run #() jobs now
constexpr int FORMAT_NOJOBS = 0x4;	// #() expands to nothing
constexpr int FORMAT_VERBOSE = 0x8;	// print every step to the item
// The variables format_create and format_defaults add are made only when a
// format looks one up. For a tree expanded as soon as it is filled (a
// status line, a loop pass), while the objects stay as they are: the
// results are the same, without making a hundred and fifty variables of
// which a format reads three.
constexpr int FORMAT_LAZY = 0x10;

// Job tags: loop bodies keep their #() jobs apart by window or pane.
constexpr uint32_t FORMAT_TAG_NONE = 0;
constexpr uint32_t FORMAT_TAG_WINDOW = 0x40000000U;
constexpr uint32_t FORMAT_TAG_PANE = 0x80000000U;

// Expansions nested deeper than this on one tree give empty text.
constexpr u_int FORMAT_LOOP_LIMIT = 10;

using format_cb = void (*)(format_tree *ft, format_entry *fe);

// While the text of a "#()" command is expanded: the values pane programs
// control that the command refers to. Such a value never becomes command
// text; the text gets a mark in its place, which the job turns into a
// reference to an environment variable holding the value. Active is false
// while text is expanded that does not go into the command as it is (a
// condition, a modifier's argument, a value later trimmed or replaced), so
// that it sees the real values; reads counts the values read meanwhile.
struct format_job_values {
	std::vector<std::string> values;
	bool active = true;
	u_int reads = 0;
};

// One variable: exactly one of text (value set), time (t set) or callback
// (cb set, value filled on first lookup).
// Seq orders additions: a variable added later replaces an earlier one of
// the same name, also when the earlier one is made later on (FORMAT_LAZY).
struct format_entry {
	std::optional<std::string> value;
	time_t t = 0;
	format_cb cb = nullptr;
	uint32_t seq = 0;
};

// The objects a tree describes.
struct format_objects {
	struct client *c = nullptr;
	struct session *s = nullptr;
	struct winlink *wl = nullptr;
	struct window *w = nullptr;
	struct window_pane *wp = nullptr;
};

// A set of variables not made yet (FORMAT_LAZY): fill adds them for obj,
// seeing the tree's objects as they were when the set was added. Names
// holds every name fill may add, so that a lookup of another name need not
// run it (null: any name).
struct format_layer {
	void (*fill)(format_tree *ft, void *obj) = nullptr;
	void *obj = nullptr;
	const format_names *names = nullptr;
	format_objects objects;
	uint32_t seq = 0;
};
constexpr size_t FORMAT_LAYERS = 8;

// Names are looked up as views, without making a string.
struct format_key_hash {
	using is_transparent = void;
	size_t
	operator()(std::string_view key) const
	{
		return std::hash<std::string_view>()(key);
	}
};

struct format_tree {
	struct client *c = nullptr;
	struct session *s = nullptr;
	struct winlink *wl = nullptr;
	struct window *w = nullptr;
	struct window_pane *wp = nullptr;

	cmdq_item *item = nullptr;
	struct client *client = nullptr;	// job owner; one reference held
	uint32_t tag = FORMAT_TAG_NONE;
	int flags = 0;

	time_t time = 0;
	u_int loop = 0;
	format_job_values *job_values = nullptr;	// in a #() command
	// How many values pane programs control (and outputs of #()
	// commands) have gone into text so far: text made while it grew is
	// never expanded again.
	u_int program_reads = 0;
	// The work left to the expansion running on this tree (and the trees
	// of its loops); none between expansions.
	format_budget *budget = nullptr;

	// The additions so far (format_entry's seq), the sets of variables
	// not made yet, and while one is made for a lookup: the name looked
	// up (other names are not added) and whether it was.
	uint32_t seq = 0;
	format_layer layers[FORMAT_LAYERS];
	size_t nlayers = 0;
	const format_layer *filling = nullptr;
	const format_names *adding = nullptr;	// checked in debug builds
	const std::string_view *wanted = nullptr;	// null: every name
	bool found = false;

	// The variables by name (format_each walks them in name order). A
	// tree makes about a hundred and fifty of them and frees them all at
	// once, so they come from an arena inside the tree: one allocation
	// for the tree and everything in it, in the common case.
	alignas(std::max_align_t) char space[16384];
	std::pmr::monotonic_buffer_resource arena{ space, sizeof space };
	std::pmr::unordered_map<std::pmr::string, format_entry,
	    format_key_hash, std::equal_to<>> tree{ &arena };
	// For each name looked up: the layers after this seq were not made
	// for it yet; those up to it were, so need not be again.
	std::pmr::unordered_map<std::pmr::string, uint32_t, format_key_hash,
	    std::equal_to<>> looked{ &arena };
};

// Lookup flags (format_find): the modifiers t, b, d and q.
constexpr int FORMAT_TIMESTRING = 0x1;
constexpr int FORMAT_BASENAME = 0x2;
constexpr int FORMAT_DIRNAME = 0x4;
constexpr int FORMAT_QUOTE = 0x8;

format_tree *format_create(client *c, cmdq_item *item, uint32_t tag,
    int flags);
void format_free(format_tree *ft);

void format_add(format_tree *ft, std::string_view key, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
// A text variable with value as it is (no printf).
void format_add_text(format_tree *ft, std::string_view key,
    std::string_view value);
// A text variable holding a number in decimal.
void format_add_number(format_tree *ft, std::string_view key, long long n);
void format_add_tv(format_tree *ft, std::string_view key, const timeval *tv);
void format_add_cb(format_tree *ft, std::string_view key, format_cb cb);
// Adds the variables fill makes for obj (against the tree's objects as they
// are now) at once, or (FORMAT_LAZY) when one of them is looked up; names
// are those fill may add, or null for any.
void format_add_layer(format_tree *ft, void (*fill)(format_tree *, void *),
    void *obj, const format_names *names);
// Calls cb for every variable in name order, with times as decimal seconds
// (empty for a zero time) and callbacks computed.
void format_each(format_tree *ft, void (*cb)(const char *key,
    const char *value, void *arg), void *arg);

// The value of a variable, or none.
std::optional<std::string> format_find(format_tree *ft, std::string_view key,
    int flags);
// Whether a variable's text comes from a pane's program (its title, path,
// command, screen contents) or is a window name: such text is inserted as it
// is and never expanded again as a format.
bool format_is_program_text(std::string_view key);

// POSIX basename and dirname of a path, without changing it.
std::string format_basename(std::string_view path);
std::string format_dirname(std::string_view path);

// Filling a tree from the object model.
void format_defaults(format_tree *ft, client *c, session *s, winlink *wl,
    window_pane *wp);
// format_defaults for c and the objects of a target state (none for null).
void format_defaults_state(format_tree *ft, client *c, cmd_find_state *fs);
void format_defaults_window(format_tree *ft, window *w);
void format_defaults_pane(format_tree *ft, window_pane *wp);
void format_defaults_paste_buffer(format_tree *ft, paste_buffer *pb);

// The word at, or the text of, a visible line of a grid; none when empty.
std::optional<std::string> format_grid_word(grid *gd, u_int x, u_int y);
std::optional<std::string> format_grid_line(grid *gd, u_int y);

// Expansion.
std::string format_expand(format_tree *ft, std::string_view fmt);
std::string format_expand_time(format_tree *ft, std::string_view fmt);
std::string format_single(cmdq_item *item, std::string_view fmt, client *c,
    session *s, winlink *wl, window_pane *wp);
// format_single for the objects of a resolved target state.
std::string format_single_from_state(cmdq_item *item, std::string_view fmt,
    client *c, cmd_find_state *fs);
// A tree for an item (its client owning the jobs), filled for c and the
// objects of a resolved target state.
format_tree *format_create_from_state(cmdq_item *item, client *c,
    cmd_find_state *fs);
bool format_true(const char *s);
bool format_true(std::string_view s);
// The position of the first character of s that is in set at brace depth 0
// ("#{" opens a level, "}" closes one; "#" with one of ",#{}" is stepped
// over), or npos.
size_t format_skip(std::string_view s, std::string_view set);

// "#()" jobs (format_job.cpp).
std::string format_job_get(format_tree *ft, std::string_view cmd);
// Expands fmt (after strftime when time is set) as the text of a shell
// command, as "#()" does: each value that pane programs control stands in
// it as a reference to a variable FERL_FORMAT_n, set to the value in env.
std::string format_expand_shell(format_tree *ft, std::string_view fmt,
    bool time, environment *env);
void format_lost_client(client *c);
// The clock that format jobs read (null for the real one), for tests.
void format_job_set_clock(time_t (*clock)());
