// Tab completion at the prompt: command, option, layout and alias names, and
// session and window targets after -t or -s.

#include "terminal/status_prompt.h"

#include "commands/cmd.h"
#include "server/log.h"
#include "server/options.h"
#include "server/options_table.h"
#include "server/server_client.h"
#include "server/session.h"
#include "server/window.h"
#include "server/xmalloc.h"

#include <string_view>

using candidates = std::vector<std::string>;

// A name shorter than the text cannot match, as substr stops at its end; an empty text matches
// every name.
static bool
status_prompt_begins(std::string_view s, std::string_view with)
{
	return s.substr(0, with.size()) == with;
}

// The longest prefix every candidate shares, byte by byte.
static std::string
status_prompt_common(const candidates &list)
{
	// The list must not be empty. out can only shrink from the first candidate: "main-horizontal"
	// and "main-vertical" leave "main-".
	std::string out = list.front();
	for (const std::string &s : list) {
		size_t n = 0;
		while (n < out.size() && n < s.size() && out[n] == s[n])
			n++;
		out.resize(n);
	}
	return out;
}

static candidates
status_prompt_complete_list(std::string_view word)
{
	static const char *const layouts[] = { "even-horizontal",
	    "even-vertical", "main-horizontal", "main-vertical", "tiled" };
	candidates list;

	for (const cmd_entry *const *e = cmd_table; *e != nullptr; e++) {
		if (status_prompt_begins((*e)->name, word))
			list.emplace_back((*e)->name);
	}
	for (const options_table_row *row = options_table; row->name != nullptr;
	    row++) {
		if (status_prompt_begins(row->name, word))
			list.emplace_back(row->name);
	}
	for (const char *layout : layouts) {
		if (status_prompt_begins(layout, word))
			list.emplace_back(layout);
	}

	options_entry *o = options_get_only(global_options, "command-alias");
	// An alias is stored as name=command; only the part before the first '=' is compared, and
	// entries without one are skipped.
	if (o != nullptr) {
		for (options_array_item *a = options_array_first(o); a != nullptr;
		    a = options_array_next(a)) {
			options_value *ov = options_array_item_value(a);
			std::string_view value = ov->string;
			size_t equals = value.find('=');
			if (equals == std::string_view::npos)
				continue;
			std::string_view name = value.substr(0, equals);
			if (word.size() <= name.size() &&
			    status_prompt_begins(name, word))
				list.emplace_back(name);
		}
	}

	for (size_t i = 0; i < list.size(); i++)
		log_debug("complete %zu: %s", i, list[i].c_str());
	return list;
}

// A target after "-t" or "-s": sessions first, then windows.
static std::optional<std::string>
status_prompt_complete_target(client *c, std::string_view flag,
    std::string_view s)
{
	// Session names are compared without the final colon; it is put back when several sessions
	// match.
	bool colon = !s.empty() && s.back() == ':';
	if (colon)
		s.remove_suffix(1);

	candidates list;
	for (const auto &[name, loop] : sessions) {
		if (status_prompt_begins(name, s))
			list.push_back(name);
	}
	// A single session gets a colon so that a window can follow: "-tma" becomes "-tmain:" if only
	// "main" matches.
	if (list.size() == 1)
		return std::string(flag) + list.front() + ":";
	if (!list.empty()) {
		return std::string(flag) + status_prompt_common(list) +
		    (colon ? ":" : "");
	}

	// The window's name when it begins with the text, else its index.
	auto add = [&](const char *session, winlink *wl) {
		std::string prefix = session != nullptr ?
		    std::string(session) + ":" : ":";
		std::string byname = prefix + wl->window->name;
		std::string byindex = prefix + std::to_string(wl->idx);
		if (status_prompt_begins(byname, s))
			list.push_back(byname);
		else if (status_prompt_begins(byindex, s))
			list.push_back(byindex);
	};
	// Windows are tried only when no session name begins with the text. A leading colon means the
	// client's own session, so ":ed" can become ":editor"; otherwise the windows of all sessions
	// are compared as session:window.
	if (!s.empty() && s.front() == ':') {
		if (c->session == nullptr)
			return std::nullopt;
		for (const auto &[idx, wl] : c->session->windows)
			add(nullptr, wl);
	} else {
		for (const auto &[name, loop] : sessions) {
			for (const auto &[idx, wl] : loop->windows)
				add(name.c_str(), wl);
		}
	}
	if (list.empty())
		return std::nullopt;
	// One window makes the target complete, so a space ends the word. Several give only what they
	// share, for more typing.
	if (list.size() == 1)
		return std::string(flag) + list.front() + " ";
	return std::string(flag) + status_prompt_common(list);
}

std::optional<std::string>
status_prompt_complete(client *c, const std::string &word)
{
	if (word.empty())
		return std::nullopt;

	// The target has to be in the same word as its flag, as in "-tmain". The flag is passed along
	// because the result replaces the whole word.
	if (status_prompt_begins(word, "-t") ||
	    status_prompt_begins(word, "-s")) {
		return status_prompt_complete_target(c,
		    std::string_view(word).substr(0, 2),
		    std::string_view(word).substr(2));
	}

	candidates list = status_prompt_complete_list(word);
	if (list.empty())
		return std::nullopt;
	// A sole match is finished with a space. With several, the shared prefix is at least the word
	// itself, since each candidate begins with it.
	if (list.size() == 1)
		return list.front() + " ";
	return status_prompt_common(list);
}
