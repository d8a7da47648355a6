/*
 * Turns command arguments into an environment, a partly filled spawn context and a cell size.
 * cmd_spawn_split_size picks the direction and the length to measure, then leaves the parsing to
 * cmd_spawn_size, where -l takes precedence over -p and the caller's rules supply the error
 * wording and the -p limit.
 */
#include "commands/cmd_spawn_args.h"

#include "commands/args.h"
#include "server/environ.h"
#include "server/layout.h"
#include "server/spawn.h"
#include "server/window_pane.h"
#include "server/xmalloc.h"

#include <bsd/stdlib.h>

#include <climits>

void
cmd_environ_free::operator()(environment *env) const
{
	environ_free(env);
}

cmd_unique_environ
cmd_spawn_environ(const args *a)
{
	cmd_unique_environ env(environ_create());
	args_value_iterator it;
	for (const char *value = args_first_value(a, 'e', &it);
	    value != nullptr; value = args_next_value(&it))
		environ_put(env.get(), value);
	return env;
}

// env is borrowed: the caller's holder must outlive the use of sc.
void
cmd_spawn_fill(spawn_context *sc, cmdq_item *item, const args *a,
    environment *env)
{
	sc->item = item;
	sc->argv = a->argv;
	sc->environ = env;
	sc->idx = -1;
	sc->cwd = args_get(a, 'c');
}

// A percentage of cur, in 64 bits and capped at INT_MAX.
static int
cmd_spawn_percent(long long percent, u_int cur)
{
	// The division rounds down, so 50% of 81 is 40. A percentage of INT_MAX times the largest
	// u_int still fits in 64 bits.
	long long size = percent * (long long)cur / 100;
	return size > INT_MAX ? INT_MAX : (int)size;
}

bool
cmd_spawn_size(const args *a, u_int cur, const cmd_size_rules &rules,
    int *size, std::string *cause)
{
	const char *errstr;

	if (args_has(a, 'l')) {
		std::string value = args_get(a, 'l');
		// A lone "%" leaves an empty string, which strtonum rejects as invalid.
		if (!value.empty() && value.back() == '%') {
			value.pop_back();
			long long n = strtonum(value.c_str(), 0, INT_MAX,
			    &errstr);
			if (errstr != nullptr) {
				*cause = xstrformat("%s %s",
				    rules.percent_error, errstr);
				return false;
			}
			*size = cmd_spawn_percent(n, cur);
			return true;
		}
		long long n = strtonum(value.c_str(), 0, INT_MAX, &errstr);
		if (errstr != nullptr) {
			*cause = xstrformat("%s %s", rules.lines_error,
			    errstr);
			return false;
		}
		*size = (int)n;
		return true;
	}
	if (args_has(a, 'p')) {
		long long n = strtonum(args_get(a, 'p'), 0, rules.p_max,
		    &errstr);
		if (errstr != nullptr) {
			*cause = xstrformat("%s %s", rules.p_error,
			    errstr);
			return false;
		}
		*size = cmd_spawn_percent(n, cur);
		return true;
	}
	*size = -1;
	return true;
}

bool
cmd_spawn_split_size(const args *a, window_pane *wp,
    const cmd_size_rules &rules, layout_type *type, int *size,
    std::string *cause)
{
	*type = args_has(a, 'h') ? layout_type::LEFTRIGHT :
	    layout_type::TOPBOTTOM;
	// For a pane 200 wide and 50 high, -l 25% gives 50 columns with -h and 12 rows without.
	u_int cur = *type == layout_type::LEFTRIGHT ? wp->sx : wp->sy;
	return cmd_spawn_size(a, cur, rules, size, cause);
}
