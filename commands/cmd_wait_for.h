// Wait channels: named meeting points for command lists (wait-for).
//
// A channel holds the items waiting to be woken and the items waiting for
// its lock; each waiting item blocks its own queue (CMD_RETURN_WAIT) until
// a signal, an unlock or the server's flush continues it. A signal that
// finds nobody waiting is kept (the channel is woken) and used by the next
// wait. Channels are made when first named and removed once they are
// unlocked, have no waiters and have been woken; the tree owns them. The
// items are their queues' own: a channel only points at them until it
// continues them.
#pragma once

#include <list>
#include <map>
#include <memory>
#include <string>

struct cmdq_item;

struct wait_channel {
	std::string name;
	bool locked = false;
	bool woken = false;

	std::list<cmdq_item *> waiters;
	std::list<cmdq_item *> lockers;
};

// Every channel, by name (byte order).
using wait_channel_tree = std::map<std::string,
    std::unique_ptr<wait_channel>, std::less<>>;
extern wait_channel_tree wait_channels;

// Continues every waiting item and removes every channel: the server is
// about to exit and no one can signal or unlock them any more.
void cmd_wait_for_flush();
