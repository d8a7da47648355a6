/*
 * Lets command items meet on named channels: waiters wait for a signal and lockers for a lock, and
 * both are parked in the channel's lists and resumed with cmdq_continue. The first signal, wait or
 * lock on a name creates its channel in wait_channels, which owns it. A signal wakes the current
 * waiters or, when there are none, is kept for one later wait, so a channel has no waiters while
 * woken is set.
 */
#include "commands/cmd_wait_for.h"

#include "commands/cmd.h"
#include "commands/cmd_queue.h"
#include "commands/cmd_table.h"
#include "server/log.h"

static cmd_retval cmd_wait_for_exec(cmd *, cmdq_item *);

const cmd_entry cmd_wait_for_entry = {
	.name = "wait-for",
	.alias = "wait",

	.args = { "LSU", 1, 1 },
	.usage = "[-L|-S|-U] channel",

	.flags = 0,
	.exec = cmd_wait_for_exec,
};

wait_channel_tree wait_channels;

static wait_channel *
cmd_wait_for_add(const std::string &name)
{
	auto wc = std::make_unique<wait_channel>();
	wc->name = name;
	log_debug("add wait channel %s", name.c_str());
	return wait_channels.emplace(name, std::move(wc)).first->second.get();
}

static wait_channel *
cmd_wait_for_get(const std::string &name)
{
	auto it = wait_channels.find(name);
	if (it != wait_channels.end())
		return it->second.get();
	return cmd_wait_for_add(name);
}

// Removes the channel when nothing holds it any more; true when it went.
static bool
cmd_wait_for_remove(wait_channel *wc)
{
	// Goes only with the wake-up set, no lock and no waiters. After true, wc is freed and must not
	// be used.
	if (wc->locked || !wc->waiters.empty() || !wc->woken)
		return false;
	log_debug("remove wait channel %s", wc->name.c_str());
	wait_channels.erase(wc->name);
	return true;
}

// Continues every item of a list and empties it.
static void
cmd_wait_for_release(std::list<cmdq_item *> *items)
{
	while (!items->empty()) {
		cmdq_item *item = items->front();
		// Taken off before it is continued, so the list does not hold an item that was already
		// resumed.
		items->pop_front();
		cmdq_continue(item);
	}
}

static cmd_retval
cmd_wait_for_signal(const std::string &name)
{
	wait_channel *wc = cmd_wait_for_get(name);

	// With nobody waiting the wake-up is kept for the next wait, also
	// when an earlier one is kept already.
	if (wc->waiters.empty()) {
		log_debug("signal wait channel %s, no waiters", name.c_str());
		wc->woken = true;
		return CMD_RETURN_NORMAL;
	}
	log_debug("signal wait channel %s, with waiters", name.c_str());
	cmd_wait_for_release(&wc->waiters);
	cmd_wait_for_remove(wc);
	return CMD_RETURN_NORMAL;
}

static cmd_retval
cmd_wait_for_wait(cmdq_item *item, const std::string &name)
{
	// An item without a client is not parked, and it fails before a channel is created for it.
	if (cmdq_get_client(item) == nullptr) {
		cmdq_error(item, "not able to wait");
		return CMD_RETURN_ERROR;
	}
	wait_channel *wc = cmd_wait_for_get(name);

	// Signals are not counted: after two signals and then two waits, the first wait passes and the
	// second parks.
	if (wc->woken) {
		log_debug("wait channel %s already woken (%p)", name.c_str(),
		    (void *)item);
		// The wake-up is used up: a channel kept by its lock must not
		// let the next wait through as well.
		if (!cmd_wait_for_remove(wc))
			wc->woken = false;
		return CMD_RETURN_NORMAL;
	}
	log_debug("wait channel %s not woken (%p)", name.c_str(), (void *)item);
	wc->waiters.push_back(item);
	return CMD_RETURN_WAIT;
}

static cmd_retval
cmd_wait_for_lock(cmdq_item *item, const std::string &name)
{
	if (cmdq_get_client(item) == nullptr) {
		cmdq_error(item, "not able to lock");
		return CMD_RETURN_ERROR;
	}
	wait_channel *wc = cmd_wait_for_get(name);

	if (wc->locked) {
		wc->lockers.push_back(item);
		return CMD_RETURN_WAIT;
	}
	wc->locked = true;
	return CMD_RETURN_NORMAL;
}

static cmd_retval
cmd_wait_for_unlock(cmdq_item *item, const std::string &name)
{
	auto it = wait_channels.find(name);
	// Looked up with find, so unlocking an unknown name does not create a channel.
	if (it == wait_channels.end() || !it->second->locked) {
		cmdq_error(item, "channel %s not locked", name.c_str());
		return CMD_RETURN_ERROR;
	}
	wait_channel *wc = it->second.get();

	// The lock passes straight to the first item waiting for it.
	if (!wc->lockers.empty()) {
		cmdq_item *next = wc->lockers.front();
		wc->lockers.pop_front();
		// locked stays true during the handover, so a new -L queues behind instead of taking the
		// lock.
		cmdq_continue(next);
	} else {
		wc->locked = false;
		cmd_wait_for_remove(wc);
	}
	return CMD_RETURN_NORMAL;
}

static cmd_retval
cmd_wait_for_exec(cmd *self, cmdq_item *item)
{
	const args *a = self->args.get();
	const std::string &name = a->argv[0];

	// When flags are combined, -S goes before -L and -L before -U.
	if (args_has(a, 'S'))
		return cmd_wait_for_signal(name);
	if (args_has(a, 'L'))
		return cmd_wait_for_lock(item, name);
	if (args_has(a, 'U'))
		return cmd_wait_for_unlock(item, name);
	return cmd_wait_for_wait(item, name);
}

void
cmd_wait_for_flush()
{
	while (!wait_channels.empty()) {
		wait_channel *wc = wait_channels.begin()->second.get();
		cmd_wait_for_release(&wc->waiters);
		// woken is set and locked cleared so that cmd_wait_for_remove accepts the channel;
		// otherwise it would stay in the map and the loop would not end.
		wc->woken = true;
		cmd_wait_for_release(&wc->lockers);
		wc->locked = false;
		cmd_wait_for_remove(wc);
	}
}
