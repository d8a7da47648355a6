/*
 * Walks the option table until the row with a null name. One walk finds an exact name; the other
 * fills three new global sets. A row is defaulted into each set whose scope bit it carries.
 */
#include "server/options_table.h"

#include "server/options.h"

const options_table_row *
options_table_find(std::string_view name)
{
	for (const options_table_row *row = options_table; row->name != nullptr;
	    row++) {
		if (name == row->name)
			return row;
	}
	return nullptr;
}

void
options_table_create_globals()
{
	global_options = options_create(nullptr);
	global_s_options = options_create(nullptr);
	global_w_options = options_create(nullptr);

	// The pane bit is not tested because there is no global pane set, so a row with that bit alone
	// would get no default.
	for (const options_table_row *row = options_table; row->name != nullptr;
	    row++) {
		if (row->scope & OPTIONS_TABLE_SERVER)
			options_default(global_options, row);
		if (row->scope & OPTIONS_TABLE_SESSION)
			options_default(global_s_options, row);
		if (row->scope & OPTIONS_TABLE_WINDOW)
			options_default(global_w_options, row);
	}
}

