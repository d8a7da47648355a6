// Test helper: a server-side client record whose peer's far end the test
// speaks for. Stream messages from the far end reach the server's stream
// dispatch; teardown ends every stream as a lost client's are ended.
#pragma once

#include "raw_peer.h"

#include "server/file.h"
#include "server/server_client.h"

#include <sys/socket.h>

#include <cerrno>
#include <map>
#include <string>
#include <vector>

inline void
client_peer_dispatch(imsg *msg, void *arg)
{
	auto *c = static_cast<client *>(arg);
	if (msg == nullptr)
		return;
	switch (msg->hdr.type) {
	case MSG_READ_DATA:
		server_client_dispatch_read_data(c, msg);
		break;
	case MSG_READ_DONE:
		server_client_dispatch_read_done(c, msg);
		break;
	case MSG_WRITE_READY:
		server_client_dispatch_write_ready(c, msg);
		break;
	}
}

// A client named "test" whose peer's far end is returned in *far.
inline client *
client_peer_new(proc *p, raw_peer **far)
{
	int sv[2];
	if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0)
		return nullptr;
	auto *c = new client;
	c->name = "test";
	c->cwd = "/somewhere";
	c->peer = proc_add_peer(p, sv[0], client_peer_dispatch, c);
	*far = new raw_peer(sv[1]);
	return c;
}

// Reads what the server sends the far end until it falls silent, answering
// every stream open as a client process would; the data written to each
// stream is added to streams and, when types is not null, every message
// type is recorded in order.
inline void
client_peer_read(raw_peer *far, std::map<int, std::string> *streams,
    std::vector<uint32_t> *types = nullptr, int wait_ms = 50)
{
	for (;;) {
		test_loop_turns();
		auto msgs = far->receive(wait_ms);
		if (msgs.empty())
			return;
		for (auto &msg : msgs) {
			if (types != nullptr)
				types->push_back(msg.hdr.type);
			if (msg.hdr.type == MSG_WRITE_OPEN) {
				auto open = msg_fixed<msg_write_open>(&msg);
				int32_t body[2] = {open.stream, 0};
				far->send(MSG_WRITE_READY, body, sizeof body);
			} else if (msg.hdr.type == MSG_WRITE)
				(*streams)[msg_int(&msg)] += body_string(msg, 4);
		}
	}
}

// Ends every stream as a lost client's are ended, then drops the client.
inline void
client_peer_free(client *c, raw_peer *far)
{
	test_loop_turns();
	c->flags |= CLIENT_DEAD;
	for (auto &[stream, cf] : c->files) {
		if (cf->done)
			continue;
		cf->error = EINTR;
		client_file_fire_done(cf);
	}
	test_loop_turns();
	proc_remove_peer(c->peer);
	c->peer = nullptr;
	server_client_unref(c);
	test_loop_turns();
	delete far;
}

// What the far end has been sent on each stream so far; every open is
// answered at once.
inline std::map<int, std::string>
client_peer_output(raw_peer *far)
{
	std::map<int, std::string> out;
	client_peer_read(far, &out);
	return out;
}

struct ClientPeerTest : testing::Test {
	proc *p = nullptr;
	client *c = nullptr;
	raw_peer *far = nullptr;

	void
	SetUp() override
	{
		test_event_base();
		p = proc_start("server");
		c = client_peer_new(p, &far);
		ASSERT_NE(c, nullptr);
	}

	void
	TearDown() override
	{
		client_peer_free(c, far);
		delete p;
	}
};
