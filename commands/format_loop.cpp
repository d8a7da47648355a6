// The loop modifiers S, W and P, and the search modifier C: a body expanded
// once per session, window or pane in a child tree of its own, and a search
// of the pane's visible lines.
#include "commands/format.h"
#include "commands/format_internal.h"

#include "commands/regsub.h"

#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "server/xmalloc.h"

#include <cstring>

// A child tree for one loop pass: the parent's job owner, item and flags,
// the given tag, and the parent's depth. It is expanded at once, so its
// variables are made only as the body asks for them.
static format_tree *
format_loop_child(format_tree *ft, uint32_t tag)
{
	format_tree *nft = format_create(ft->client, ft->item, tag,
	    ft->flags | FORMAT_LAZY);
	nft->loop = ft->loop;
	nft->job_values = ft->job_values;
	nft->budget = ft->budget;
	return nft;
}

// Expands body on a child tree and frees it; what the child read of the
// text pane programs control counts for the parent.
static std::string
format_loop_pass(format_tree *ft, format_tree *nft, std::string_view body)
{
	std::string value = format_expand1(nft, body, false);
	ft->program_reads += nft->program_reads;
	format_free(nft);
	return value;
}

std::string
format_loop_sessions(format_tree *ft, std::string_view body)
{
	std::string value;
	for (const auto &[name, s] : sessions) {
		if (!format_charge(ft, FORMAT_WORK_PASS))
			break;
		format_log(ft, "format_loop_sessions", "session loop: $%u",
		    s->id);
		format_tree *nft = format_loop_child(ft, FORMAT_TAG_NONE);
		format_defaults(nft, ft->c, s, nullptr, nullptr);
		value += format_loop_pass(ft, nft, body);
	}
	return value;
}

// The body for every item, and the one for the current item (the same
// when the body has no ",").
static void
format_loop_split(std::string_view body, std::string_view *all,
    std::string_view *current)
{
	size_t comma = format_skip(body, ",");
	if (comma == body.npos) {
		*all = *current = body;
		return;
	}
	*all = body.substr(0, comma);
	*current = body.substr(comma + 1);
}

bool
format_loop_windows(format_tree *ft, std::string_view body,
    std::string *value)
{
	session *s = ft->s;
	if (s == nullptr) {
		format_log(ft, "format_loop_windows",
		    "window loop but no session");
		return false;
	}
	std::string_view all, current;
	format_loop_split(body, &all, &current);

	value->clear();
	for (const auto &[idx, wl] : s->windows) {
		window *w = wl->window;
		if (!format_charge(ft, FORMAT_WORK_PASS))
			break;
		format_log(ft, "format_loop_windows", "window loop: %u @%u",
		    (u_int)wl->idx, w->id);
		format_tree *nft = format_loop_child(ft, FORMAT_TAG_WINDOW | w->id);
		format_defaults(nft, ft->c, s, wl, nullptr);
		*value += format_loop_pass(ft, nft,
		    wl == s->curw ? current : all);
	}
	return true;
}

bool
format_loop_panes(format_tree *ft, std::string_view body, std::string *value)
{
	window *w = ft->w;
	if (w == nullptr) {
		format_log(ft, "format_loop_panes", "pane loop but no window");
		return false;
	}
	std::string_view all, current;
	format_loop_split(body, &all, &current);

	value->clear();
	for (window_pane *wp : w->panes) {
		if (!format_charge(ft, FORMAT_WORK_PASS))
			break;
		format_log(ft, "format_loop_panes", "pane loop: %%%u", wp->id);
		format_tree *nft = format_loop_child(ft, FORMAT_TAG_PANE | wp->id);
		format_defaults(nft, ft->c, ft->s, ft->wl, wp);
		*value += format_loop_pass(ft, nft,
		    wp == w->active ? current : all);
	}
	return true;
}

std::string
format_search(format_tree *ft, const format_modifier *fm,
    const std::string &term)
{
	if (ft->wp == nullptr) {
		format_log(ft, "format_replace", "search '%s' but no pane",
		    term.c_str());
		return "0";
	}
	format_log(ft, "format_replace", "search '%s' pane %%%u", term.c_str(),
	    ft->wp->id);

	const char *flags = fm->argv.empty() ? "" : fm->argv[0].c_str();
	bool regex = strchr(flags, 'r') != nullptr;
	if (regex) {
		// Every visible line may be matched.
		screen *s = &ft->wp->base;
		uint64_t cost = regsub_cost(term.c_str());
		if (cost == REGSUB_REFUSED || !regsub_charge(format_matching(ft),
		    cost, screen_size_x(s), screen_size_y(s)))
			return "0";
	}
	u_int line = window_pane_search(ft->wp, term.c_str(), regex,
	    strchr(flags, 'i') != nullptr);
	return xstrformat("%u", line);
}
