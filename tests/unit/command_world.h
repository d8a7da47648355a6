// Test helper: commands run through the command queue against a small world
// of sessions (object_world.h) and client records whose far ends the test
// reads. make_client puts a client on the server's list, attached_client
// attaches one the way attach-session does; run queues a command line for a
// client (or none) and runs every queue until idle; what each client's far
// end was sent is collected, its standard error as text; lose_client ends
// a client's connection.
#pragma once

#include "client_peer.h"
#include "object_world.h"
#include "tty_fixture.h"

#include "commands/cfg.h"
#include "commands/cmd_parse.h"
#include "server/msg.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CommandWorld : public ObjectWorld {
protected:
	proc *p = nullptr;
	std::map<client *, raw_peer *> fars;
	// What each client's far end has been sent: message types in order,
	// and the data of each stream (1 standard output, 2 standard error).
	std::map<client *, std::vector<uint32_t>> sent;
	std::map<client *, std::map<int, std::string>> streams;
	// The user's side of each client terminal.
	std::vector<std::unique_ptr<tty_fixture_pty>> ptys;

	void
	SetUp() override
	{
		ObjectWorld::SetUp();
		cfg_causes.clear();
		p = proc_start("server");
	}

	void
	TearDown() override
	{
		remove_clients();
		notified();
		for (auto &[c, far] : fars) {
			cmdq_flush(c->queue);
			if (c->flags & CLIENT_TERMINAL)
				tty_free(&c->tty);
			client_peer_free(c, far);
		}
		fars.clear();
		ptys.clear();
		delete p;
		ObjectWorld::TearDown();
	}

	// A client on the server's list, with a terminal the server may open
	// (a pseudo-terminal of the fixture type) unless flags say otherwise.
	client *
	make_client(const char *name, uint32_t flags = CLIENT_TERMINAL)
	{
		raw_peer *far;
		client *c = client_peer_new(p, &far);
		c->name = name;
		c->queue = cmdq_new();
		c->environ = environ_create();
		c->flags |= flags;
		if (flags & CLIENT_TERMINAL) {
			tty_fixture_install();
			ptys.push_back(std::make_unique<tty_fixture_pty>());
			c->fd = ptys.back()->slave;
			tty_init(&c->tty, c, c->fd, "fx-base");
		}
		add_client(c);
		fars[c] = far;
		return c;
	}

	// Loses c as the server does when its connection ends; the record is
	// the server's to free from then on.
	void
	lose_client(client *c)
	{
		added.erase(std::find(added.begin(), added.end(), c));
		server_client_lost(c);
		delete fars[c];
		fars.erase(c);
	}

	// A session with one window of two panes.
	session *
	make_session(const char *name)
	{
		session *s = new_session(name);
		new_window(s, 0, 2);
		return s;
	}

	// A client attached to a session made for it (when not there yet).
	client *
	attached_client(const char *name, const char *session_name)
	{
		if (session_find(session_name) == nullptr)
			make_session(session_name);
		client *c = make_client(name);
		std::string line = std::string("attach-session -t ") +
		    session_name;
		run(c, line.c_str());
		EXPECT_EQ(c->session, session_find(session_name));
		return c;
	}

	// Runs a command line for c (null for none) until every queue is idle.
	void
	run(client *c, const char *line)
	{
		cmd_parse_result pr = cmd_parse_from_string(line, nullptr);
		ASSERT_EQ(pr.status, CMD_PARSE_SUCCESS) << pr.error;
		cmdq_append(c, cmdq_get_command(pr.cmdlist, nullptr, nullptr,
		    0));
		cmd_list_free(pr.cmdlist);
		// File transfers complete on later loop turns.
		do {
			while (cmdq_next(c) + cmdq_next(nullptr) != 0)
				;
			test_loop_turns();
		} while (cmdq_next(c) + cmdq_next(nullptr) != 0);
		read_far(c);
	}

	// Collects what c's far end has been sent, answering stream opens.
	void
	read_far(client *c)
	{
		if (c != nullptr)
			client_peer_read(fars[c], &streams[c], &sent[c], 20);
	}

	// The error a command line gives a client that is not attached.
	std::string
	error(client *c, const char *line)
	{
		streams[c][2].clear();
		run(c, line);
		return streams[c][2];
	}

	bool
	was_sent(client *c, uint32_t type)
	{
		read_far(c);
		for (uint32_t t : sent[c]) {
			if (t == type)
				return true;
		}
		return false;
	}
};
