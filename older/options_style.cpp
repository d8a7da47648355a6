// The older build keeps its colour and attribute options (status-fg,
// status-attr, ...) and the style options they stand for (status-style) in
// step: setting either side updates the other in the same set.
#include "older/options.h"

#include "server/log.h"
#include "server/options_table.h"

#include <cstring>
#include <string>

// Longest name of a colour or attribute option looked up from a style's.
static constexpr size_t OPTIONS_STYLE_NAME_MAX = 127;

int
options_array_size(options_entry *o, u_int *size)
{
	if (o->row == nullptr || !options_isarray(o))
		return -1;
	*size = o->array.size();
	return 0;
}

void
options_style_update_new(options *oo, options_entry *o)
{
	const options_table_row *row = o->row;
	if (row == nullptr || row->style == nullptr)
		return;

	// Only a style option the chain knows can be made here.
	options_entry *so = options_get_only(oo, row->style);
	if (so == nullptr) {
		if (options_get(oo, row->style) == nullptr) {
			log_debug("%s: %s: no option %s", __func__,
			    o->name.c_str(), row->style);
			return;
		}
		so = options_set_style(oo, row->style, false, "default");
	}
	if (so->row == nullptr || so->row->type != OPTIONS_TABLE_STYLE)
		return;

	style *sy = &so->value.style;
	const char *name = o->name.c_str();
	if (strstr(name, "-bg") != nullptr)
		sy->gc.bg = (int)o->value.number;
	else if (strstr(name, "-fg") != nullptr)
		sy->gc.fg = (int)o->value.number;
	else if (strstr(name, "-attr") != nullptr)
		sy->gc.attr = (uint16_t)o->value.number;
}

// Sets option prefix + suffix of oo, when oo holds it as a number.
static void
options_style_update_one(options *oo, const std::string &prefix,
    const char *suffix, long long value)
{
	std::string name = prefix + suffix;
	if (name.size() > OPTIONS_STYLE_NAME_MAX)
		return;
	options_entry *o = options_get_only(oo, name);
	if (o == nullptr || o->row == nullptr || options_isarray(o))
		return;
	switch (o->row->type) {
	case OPTIONS_TABLE_COLOUR:
	case OPTIONS_TABLE_ATTRIBUTES:
		o->value.number = value;
		break;
	default:
		break;
	}
}

void
options_style_update_old(options *oo, options_entry *o)
{
	if (o->row == nullptr || o->row->type != OPTIONS_TABLE_STYLE)
		return;
	size_t dash = o->name.rfind('-');
	if (dash == std::string::npos)
		return;

	std::string prefix = o->name.substr(0, dash);
	const style *sy = &o->value.style;
	options_style_update_one(oo, prefix, "-bg", sy->gc.bg);
	options_style_update_one(oo, prefix, "-fg", sy->gc.fg);
	options_style_update_one(oo, prefix, "-attr", sy->gc.attr);
}

void
options_style_sync(options *oo, options_entry *o)
{
	if (o->row == nullptr || options_isarray(o))
		return;
	if (o->row->type == OPTIONS_TABLE_STYLE) {
		options_style_update_old(oo, o);
		return;
	}
	const char *name = o->name.c_str();
	if (strstr(name, "-fg") != nullptr || strstr(name, "-bg") != nullptr ||
	    strstr(name, "-attr") != nullptr)
		options_style_update_new(oo, o);
}
