// Test helper: the far end of a peer's socket, spoken to without a proc, and
// a way to run the process's event loop a few turns.
#pragma once

#include "server/imsg.h"
#include "server/msg.h"
#include "server/proc.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

inline event_base *
test_event_base()
{
	if (proc_event_base() == nullptr)
		osdep_event_init();
	return proc_event_base();
}

// Runs the loop until nothing is ready.
inline void
test_loop_turns(int turns = 5)
{
	for (int i = 0; i < turns; i++)
		event_base_loop(test_event_base(), EVLOOP_NONBLOCK);
}

// Runs the loop until done() holds, polling, for up to ten seconds (other
// processes the test waits for may be slow to run on a busy machine); false
// if the time ran out.
template <typename Done> bool
test_loop_until(Done done, std::chrono::seconds limit =
    std::chrono::seconds(10))
{
	auto end = std::chrono::steady_clock::now() + limit;
	while (!done()) {
		if (std::chrono::steady_clock::now() > end)
			return false;
		event_base_loop(test_event_base(), EVLOOP_NONBLOCK);
		usleep(1000);
	}
	return true;
}

struct raw_peer {
	int fd = -1;
	imsgbuf ib;

	explicit raw_peer(int sock) : fd(sock) { imsg_init(&ib, sock); }
	~raw_peer()
	{
		imsg_clear(&ib);
		if (fd != -1)
			close(fd);
	}

	void
	send(uint32_t type, const void *data, size_t len, uint32_t version = 8)
	{
		ASSERT_EQ(imsg_compose(&ib, type, version, 0, -1, data, len), 1);
		while (ib.w.queued() > 0)
			ASSERT_EQ(msgbuf_write(&ib.w), 1);
	}

	template <typename T> void
	send(uint32_t type, const T &body)
	{
		send(type, &body, sizeof body);
	}

	// Every whole message that has arrived, waiting up to a moment for the
	// first.
	std::vector<imsg>
	receive(int wait_ms = 200)
	{
		std::vector<imsg> out;
		for (;;) {
			imsg msg;
			while (imsg_get(&ib, &msg) > 0) {
				out.push_back(std::move(msg));
				msg = imsg();
			}
			pollfd pfd = {fd, POLLIN, 0};
			if (poll(&pfd, 1, out.empty() ? wait_ms : 0) <= 0)
				return out;
			if (imsg_read(&ib) <= 0)
				return out;
		}
	}
};

inline std::string
body_string(const imsg &msg, size_t skip = 0)
{
	return std::string(msg.data.begin() + (long)skip, msg.data.end());
}
