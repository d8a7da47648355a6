// Format trees: creating them, adding variables and looking names up.
#include "commands/format.h"

#include "commands/cmd_queue.h"
#include "commands/format_internal.h"
#include "commands/cmd_mouse.h"
#include "modes/window_mode.h"
#include "server/environ.h"
#include "server/ferl.h"
#include "server/log.h"
#include "server/options.h"
#include "server/options_table.h"
#include "server/server.h"
#include "server/server_client.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "server/xmalloc.h"

#include <sys/time.h>
#include <unistd.h>

#include <cassert>
#include <cstdarg>
#include <algorithm>
#include <charconv>
#include <cstring>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The host name; empty when it cannot be had.
static std::string
format_host()
{
	char host[65];
	if (gethostname(host, sizeof host) != 0)
		return "";
	host[sizeof host - 1] = '\0';
	return host;
}

static void
format_cb_host(format_tree *, format_entry *fe)
{
	fe->value = format_host();
}

static void
format_cb_host_short(format_tree *, format_entry *fe)
{
	std::string host = format_host();
	fe->value = host.substr(0, host.find('.'));
}

static void
format_cb_pid(format_tree *, format_entry *fe)
{
	fe->value = xstrformat("%ld", (long)getpid());
}

// Room for every variable of a client, session, window and pane at once.
constexpr size_t FORMAT_TREE_SIZE = 160;


// The pane under the item's mouse event, where the event fell in it, and
// the word and line there (not over a pane in a mode).
static void
format_add_mouse(format_tree *ft, const mouse_event *m)
{
	if (m == nullptr || !m->valid)
		return;
	window_pane *wp = cmd_mouse_pane(m, nullptr, nullptr);
	if (wp == nullptr)
		return;
	format_add(ft, "mouse_pane", "%%%u", wp->id);
	u_int x, y;
	if (cmd_mouse_at(wp, m, &x, &y, false) != 0)
		return;
	format_add_number(ft, "mouse_x", x);
	format_add_number(ft, "mouse_y", y);
	if (!wp->modes.empty())
		return;
	grid *gd = wp->base.grid;
	if (auto word = format_grid_word(gd, x, y))
		format_add_text(ft, "mouse_word", *word);
	if (auto line = format_grid_line(gd, y))
		format_add_text(ft, "mouse_line", *line);
}

// The variables every tree has.
static void
format_fill_create(format_tree *ft, void *)
{
	format_add_text(ft, "version", getversion());
	format_add_cb(ft, "host", format_cb_host);
	format_add_cb(ft, "host_short", format_cb_host_short);
	format_add_cb(ft, "pid", format_cb_pid);
	format_add_text(ft, "socket_path", socket_path);
	format_add_tv(ft, "start_time", &start_time);
	window_mode_add_default_formats(ft);
}

format_tree *
format_create(client *c, cmdq_item *item, uint32_t tag, int flags)
{
	format_job_timer_start();

	format_tree *ft = new format_tree;
	if (c != nullptr) {
		ft->client = c;
		c->references++;
	}
	ft->item = item;
	ft->tag = tag;
	ft->flags = flags;
	ft->time = time(nullptr);
	if (~flags & FORMAT_LAZY)
		ft->tree.reserve(FORMAT_TREE_SIZE);

	format_add_layer(ft, format_fill_create, nullptr, nullptr);

	if (item != nullptr) {
		if (item->cmd != nullptr)
			format_add_text(ft, "command", item->cmd->entry->name);
		if (item->shared != nullptr) {
			for (const auto &[key, value] : item->shared->formats)
				format_add_text(ft, key, value);
		}
		format_add_mouse(ft, cmdq_get_mouse(item));
	}
	return ft;
}

void
format_free(format_tree *ft)
{
	if (ft->client != nullptr)
		server_client_unref(ft->client);
	delete ft;
}

// Which sets of names have each name.
static std::unordered_map<std::string_view, uint32_t> &
format_names_all()
{
	static std::unordered_map<std::string_view, uint32_t> all;
	return all;
}

format_names::format_names(std::initializer_list<std::string_view> list)
{
	static uint32_t next = 1;
	if (next == 0)
		fatalx("too many sets of format names");
	bit = next;
	next <<= 1;
	for (std::string_view name : list)
		format_names_all()[name] |= bit;
}

uint32_t
format_names::format_names_of(std::string_view key)
{
	const auto &all = format_names_all();
	auto it = all.find(key);
	return it != all.end() ? it->second : 0;
}

// The entry for key, emptied for a new value; null when the variable is not
// wanted (a layer is being made for another name) or a later addition has
// replaced it.
static format_entry *
format_add_entry(format_tree *ft, std::string_view key)
{
	// A layer adds only the names it gives.
	assert(ft->adding == nullptr || ft->adding->has(key));

	uint32_t seq;
	if (ft->filling != nullptr) {
		if (ft->wanted != nullptr && key != *ft->wanted)
			return nullptr;
		seq = ft->filling->seq;
	} else
		seq = ++ft->seq;

	// Names are nearly always new: insert first, empty when it was not.
	auto [it, inserted] = ft->tree.try_emplace(std::pmr::string(key,
	    &ft->arena));
	format_entry *fe = &it->second;
	if (!inserted) {
		if (fe->seq > seq)
			return nullptr;
		*fe = format_entry();
	}
	fe->seq = seq;
	ft->found = true;
	return fe;
}

static format_objects
format_objects_of(const format_tree *ft)
{
	return { ft->c, ft->s, ft->wl, ft->w, ft->wp };
}

static void
format_objects_set(format_tree *ft, const format_objects &o)
{
	ft->c = o.c;
	ft->s = o.s;
	ft->wl = o.wl;
	ft->w = o.w;
	ft->wp = o.wp;
}

// Makes the variables of a layer (only the wanted one, when not null) with
// the tree's objects as they were when the layer was added: whether any was
// added.
static bool
format_make_layer(format_tree *ft, const format_layer *l,
    const std::string_view *wanted)
{
	format_objects now = format_objects_of(ft);
	format_objects_set(ft, l->objects);
	ft->filling = l;
	ft->adding = l->names;
	ft->wanted = wanted;
	ft->found = false;
	l->fill(ft, l->obj);
	ft->filling = nullptr;
	ft->adding = nullptr;
	ft->wanted = nullptr;
	format_objects_set(ft, now);
	return ft->found;
}

// Makes every variable not made yet.
static void
format_make_layers(format_tree *ft)
{
	for (size_t i = 0; i < ft->nlayers; i++)
		format_make_layer(ft, &ft->layers[i], nullptr);
	ft->nlayers = 0;
}

void
format_add_layer(format_tree *ft, void (*fill)(format_tree *, void *),
    void *obj, const format_names *names)
{
	if (~ft->flags & FORMAT_LAZY) {
		ft->adding = names;
		fill(ft, obj);
		ft->adding = nullptr;
		return;
	}
	if (ft->nlayers == FORMAT_LAYERS)
		format_make_layers(ft);
	ft->layers[ft->nlayers++] = { fill, obj, names, format_objects_of(ft),
	    ++ft->seq };
}

// The variable named key, made now if a layer has it that was added after
// any variable of that name; null when there is none.
static format_entry *
format_lookup(format_tree *ft, std::string_view key)
{
	auto it = ft->tree.find(key);
	format_entry *fe = it != ft->tree.end() ? &it->second : nullptr;
	if (ft->nlayers == 0)
		return fe;

	uint32_t seq = fe != nullptr ? fe->seq : 0;
	auto [looked, first] = ft->looked.try_emplace(std::pmr::string(key,
	    &ft->arena), 0);
	seq = std::max(seq, looked->second);
	looked->second = ft->layers[ft->nlayers - 1].seq;

	uint32_t sets = format_names::format_names_of(key);
	for (size_t i = ft->nlayers; i-- > 0;) {
		const format_layer *l = &ft->layers[i];
		if (l->seq <= seq)
			break;
		if (l->names != nullptr && (sets & l->names->bit) == 0)
			continue;
		if (format_make_layer(ft, l, &key))
			return &ft->tree.find(key)->second;
	}
	return fe;
}

void
format_add(format_tree *ft, std::string_view key, const char *fmt, ...)
{
	format_entry *fe = format_add_entry(ft, key);
	if (fe == nullptr)
		return;
	va_list ap;
	va_start(ap, fmt);
	fe->value = xvstrformat(fmt, ap);
	va_end(ap);
}

void
format_add_text(format_tree *ft, std::string_view key, std::string_view value)
{
	if (format_entry *fe = format_add_entry(ft, key))
		fe->value = std::string(value);
}

void
format_add_number(format_tree *ft, std::string_view key, long long n)
{
	format_entry *fe = format_add_entry(ft, key);
	if (fe == nullptr)
		return;
	char buf[32];
	auto [end, ec] = std::to_chars(buf, buf + sizeof buf, n);
	fe->value = std::string(buf, end);
}

void
format_add_tv(format_tree *ft, std::string_view key, const timeval *tv)
{
	if (format_entry *fe = format_add_entry(ft, key))
		fe->t = tv->tv_sec;
}

void
format_add_cb(format_tree *ft, std::string_view key, format_cb cb)
{
	if (format_entry *fe = format_add_entry(ft, key))
		fe->cb = cb;
}

// A callback entry's value, computed on first use.
static const std::string &
format_entry_value(format_tree *ft, format_entry *fe)
{
	if (!fe->value.has_value() && fe->cb != nullptr)
		fe->cb(ft, fe);
	if (!fe->value.has_value())
		fe->value = "";
	return *fe->value;
}

void
format_each(format_tree *ft, void (*cb)(const char *, const char *, void *),
    void *arg)
{
	format_make_layers(ft);
	std::vector<std::pair<const std::pmr::string *, format_entry *>> sorted;
	sorted.reserve(ft->tree.size());
	for (auto &[key, fe] : ft->tree)
		sorted.emplace_back(&key, &fe);
	std::sort(sorted.begin(), sorted.end(), [](const auto &a,
	    const auto &b) { return *a.first < *b.first; });

	for (auto &[keyp, fep] : sorted) {
		const std::pmr::string &key = *keyp;
		format_entry &fe = *fep;
		if (fe.t != 0) {
			char s[64];
			snprintf(s, sizeof s, "%lld", (long long)fe.t);
			cb(key.c_str(), s, arg);
		} else if (fe.cb == nullptr && !fe.value.has_value())
			cb(key.c_str(), "", arg);
		else
			cb(key.c_str(), format_entry_value(ft, &fe).c_str(), arg);
	}
}

bool
format_is_program_text(std::string_view key)
{
	static constexpr std::string_view names[] = {
		"buffer_sample",
		"cursor_character",
		"mouse_line",
		"mouse_word",
		"pane_current_command",
		"pane_current_path",
		"pane_path",
		"pane_title",
		"window_name",
	};
	for (std::string_view name : names) {
		if (key == name)
			return true;
	}
	return false;
}

// Whether a name can be an option: a user option, or a row of the table
// (with or without an index). Most names are not, and need not be looked
// for in six sets.
static bool
format_maybe_option(std::string_view key)
{
	static const std::unordered_set<std::string_view> *names = [] {
		auto *set = new std::unordered_set<std::string_view>;
		for (const options_table_row *row = options_table;
		    row->name != nullptr; row++)
			set->insert(row->name);
		return set;
	}();

	if (!key.empty() && key[0] == '@')
		return true;
	return names->count(key.substr(0, key.find('['))) != 0;
}

// Options first: the server set, then the pane's, window's and session's
// sets with their parents.
static bool
format_find_option(format_tree *ft, std::string_view key, std::string *found)
{
	if (!format_maybe_option(key))
		return false;

	options *sets[6];
	size_t n = 0;
	sets[n++] = global_options;
	if (ft->wp != nullptr)
		sets[n++] = ft->wp->options;
	if (ft->w != nullptr)
		sets[n++] = ft->w->options;
	sets[n++] = global_w_options;
	if (ft->s != nullptr)
		sets[n++] = ft->s->options;
	sets[n++] = global_s_options;

	for (size_t i = 0; i < n; i++) {
		if (sets[i] == nullptr)
			continue;
		int idx;
		options_entry *o = options_parse_get(sets[i], key, &idx, false);
		if (o != nullptr) {
			*found = options_tostring(o, idx, true);
			return true;
		}
	}
	return false;
}

// The session's environment, then the global one; a variable cleared in the
// session's is not found.
static bool
format_find_environ(format_tree *ft, std::string_view key, std::string *found)
{
	environ_entry *envent = nullptr;
	if (ft->s != nullptr && ft->s->environ != nullptr)
		envent = environ_find(ft->s->environ, key);
	if (envent == nullptr && global_environ != nullptr)
		envent = environ_find(global_environ, key);
	if (envent == nullptr || !envent->value.has_value())
		return false;
	*found = *envent->value;
	return true;
}

// Backslash before each character a shell treats specially, and before a
// leading "~", which the command language would expand to a home directory.
static std::string
format_quote(std::string_view s)
{
	std::string out;
	out.reserve(s.size() * 2);
	if (!s.empty() && s[0] == '~')
		out += '\\';
	for (char ch : s) {
		if (strchr("|&;<>()$`\\\"'*?[# =%", ch) != nullptr && ch != '\0')
			out += '\\';
		out += ch;
	}
	return out;
}

std::optional<std::string>
format_find(format_tree *ft, std::string_view key, int flags)
{
	std::string found;
	bool have = false;

	if (~flags & FORMAT_TIMESTRING)
		have = format_find_option(ft, key, &found);

	if (!have) {
		if (format_entry *fe = format_lookup(ft, key)) {
			if (flags & FORMAT_TIMESTRING) {
				if (fe->t == 0)
					return std::nullopt;
				char s[64];
				ctime_r(&fe->t, s);
				s[strcspn(s, "\n")] = '\0';
				found = s;
			} else if (fe->t != 0)
				found = xstrformat("%lld", (long long)fe->t);
			else
				found = format_entry_value(ft, fe);
			have = true;
		}
	}

	if (!have && (~flags & FORMAT_TIMESTRING))
		have = format_find_environ(ft, key, &found);
	if (!have)
		return std::nullopt;

	if (flags & FORMAT_BASENAME) {
		found = format_basename(found);
	}
	if (flags & FORMAT_DIRNAME) {
		found = format_dirname(found);
	}
	if (flags & FORMAT_QUOTE)
		found = format_quote(found);
	return found;
}

std::string
format_basename(std::string_view path)
{
	if (path.empty())
		return ".";
	size_t end = path.find_last_not_of('/');
	if (end == path.npos)
		return "/";
	path = path.substr(0, end + 1);
	size_t slash = path.rfind('/');
	if (slash != path.npos)
		path.remove_prefix(slash + 1);
	return std::string(path);
}

std::string
format_dirname(std::string_view path)
{
	size_t end = path.find_last_not_of('/');
	if (end == path.npos)
		return path.empty() ? "." : "/";
	size_t slash = path.rfind('/', end);
	if (slash == path.npos)
		return ".";
	end = path.find_last_not_of('/', slash);
	if (end == path.npos)
		return "/";
	return std::string(path.substr(0, end + 1));
}
