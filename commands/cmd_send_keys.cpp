#include "commands/cmd.h"
#include "commands/cmd_find.h"
#include "commands/cmd_mouse.h"
#include "commands/cmd_queue.h"
#include "commands/cmd_table.h"
#include "commands/key_bindings.h"
#include "commands/key_string.h"
#include "modes/window_mode.h"
#include "server/options.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/input.h"
#include "terminal/mouse_event.h"
#include "terminal/utf8.h"

#include <cstdlib>

static cmd_retval cmd_send_keys_exec(cmd *, cmdq_item *);

const cmd_entry cmd_send_keys_entry = {
	.name = "send-keys",
	.alias = "send",

	.args = { "FHlMN:Rt:X", 0, -1 },
	.usage = "[-FHlMRX] [-N repeat-count] [-t target-pane] key ...",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_send_keys_exec,
};

const cmd_entry cmd_send_prefix_entry = {
	.name = "send-prefix",
	.alias = nullptr,

	.args = { "2t:", 0, 0 },
	.usage = "[-2] [-t target-pane]",

	.target = { 't', CMD_FIND_PANE, 0 },

	.flags = CMD_AFTER_HOOK,
	.exec = cmd_send_keys_exec,
};

// One repeat of send-keys may take this many turns of the keys at most, so
// one command cannot hold the server for long.
constexpr long long CMD_SEND_KEYS_MAX_REPEAT = 100000;

// Where the keys of one send-keys go, and the item after which the
// commands of keys bound in a mode's table are queued (in key order).
struct cmd_send_keys_state {
	cmdq_item *after;
	client *tc;
	cmd_find_state *target;
};

// Gives one key to the pane: to its mode's key table when the mode has
// one, else to the pane. -1 when the pane refuses it.
static int
cmd_send_keys_inject_key(cmd_send_keys_state *st, key_code key)
{
	cmd_find_state *target = st->target;
	window_pane *wp = target->wp;
	window_mode_entry *wme = wp->modes.empty() ? nullptr :
	    wp->modes.front().get();

	if (wme == nullptr || wme->mode->key_table == nullptr) {
		if (options_get_number(wp->window->options, "xterm-keys"))
			key |= KEYCODE_XTERM;
		return window_pane_key(wp, st->tc, target->s, target->wl, key,
		    nullptr);
	}

	key_table *table = key_bindings_get_table(wme->mode->key_table(wme),
	    true);
	key_binding *bd = key_bindings_get(table, key & ~KEYCODE_XTERM);
	if (bd != nullptr) {
		table->references++;
		cmdq_item *last = key_bindings_dispatch(bd, st->after, st->tc,
		    nullptr, target);
		if (last != nullptr)
			st->after = last;
		key_bindings_unref_table(table);
	}
	return 0;
}

// Gives every whole UTF-8 character of the text to the pane; bytes that
// make no character are left out.
static void
cmd_send_keys_inject_text(cmd_send_keys_state *st, const std::string &s)
{
	for (const utf8_data &ud : utf8_fromcstr(s)) {
		wchar_t wc;
		if (ud.size != 0 && utf8_combine(&ud, &wc) == UTF8_DONE)
			cmd_send_keys_inject_key(st, (key_code)wc);
	}
}

// One argument: a byte with -H, a key name unless -l, else text.
static void
cmd_send_keys_inject_string(cmd_send_keys_state *st, args *a,
    const std::string &s)
{
	if (args_has(a, 'H')) {
		if (s.empty())
			return;
		char *endptr;
		long n = strtol(s.c_str(), &endptr, 16);
		if (*endptr != '\0' || n < 0 || n > 0xff)
			return;
		cmd_send_keys_inject_key(st, (key_code)n | KEYCODE_LITERAL);
		return;
	}

	if (!args_has(a, 'l')) {
		key_code key = key_string_lookup_string(s.c_str());
		if (key != KEYCODE_NONE && key != KEYCODE_UNKNOWN &&
		    cmd_send_keys_inject_key(st, key) == 0)
			return;
	}
	cmd_send_keys_inject_text(st, s);
}

static cmd_retval
cmd_send_keys_exec(cmd *self, cmdq_item *item)
{
	args *a = self->args.get();
	cmd_find_state *target = cmdq_get_target(item);
	client *tc = cmd_find_client(item, nullptr, true);
	session *s = target->s;
	winlink *wl = target->wl;
	window_pane *wp = target->wp;
	window_mode_entry *wme = wp->modes.empty() ? nullptr :
	    wp->modes.front().get();

	long long count = 1;
	if (args_has(a, 'N')) {
		std::string cause;
		count = args_strtonum(a, 'N', 1, CMD_SEND_KEYS_MAX_REPEAT,
		    &cause);
		if (!cause.empty()) {
			cmdq_error(item, "repeat count %s", cause.c_str());
			return CMD_RETURN_ERROR;
		}
		if (wme != nullptr && (args_has(a, 'X') || a->argc == 0)) {
			if (wme->mode->command == nullptr) {
				cmdq_error(item, "not in a mode");
				return CMD_RETURN_ERROR;
			}
			wme->prefix = (u_int)count;
		}
	}

	if (args_has(a, 'X')) {
		if (wme == nullptr || wme->mode->command == nullptr) {
			cmdq_error(item, "not in a mode");
			return CMD_RETURN_ERROR;
		}
		mouse_event *m = cmdq_get_mouse(item);
		if (m != nullptr && !m->valid)
			m = nullptr;
		wme->mode->command(wme, tc, s, wl, a, m);
		return CMD_RETURN_NORMAL;
	}

	if (args_has(a, 'M')) {
		mouse_event *m = cmdq_get_mouse(item);
		session *ms = nullptr;
		winlink *mwl = nullptr;
		window_pane *mwp = cmd_mouse_pane(m, &ms, &mwl);
		if (mwp == nullptr) {
			cmdq_error(item, "no mouse target");
			return CMD_RETURN_ERROR;
		}
		window_pane_key(mwp, tc, ms, mwl, m->key, m);
		return CMD_RETURN_NORMAL;
	}

	cmd_send_keys_state st = { item, tc, target };

	if (self->entry == &cmd_send_prefix_entry) {
		key_code key = (key_code)options_get_number(s->options,
		    args_has(a, '2') ? "prefix2" : "prefix");
		cmd_send_keys_inject_key(&st, key);
		return CMD_RETURN_NORMAL;
	}

	if (args_has(a, 'R')) {
		window_pane_reset_palette(wp);
		if (wp->ictx != nullptr)
			input_reset(wp->ictx, true);
	}

	for (long long i = 0; i < count; i++) {
		for (const std::string &arg : a->argv)
			cmd_send_keys_inject_string(&st, a, arg);
	}
	return CMD_RETURN_NORMAL;
}
