// The server's client records: identification, the messages a client sends,
// the message log and the working directory, with the test speaking for the
// client process at the far end of the connection.
#include "raw_peer.h"
#include "values_globals.h"

#include "commands/cfg.h"
#include "commands/cmd_queue.h"
#include "server/ferl.h"
#include "server/options.h"
#include "server/server.h"
#include "server/server_client.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct ServerClient : ValuesGlobalsTest {
	client *c = nullptr;
	raw_peer *far = nullptr;

	void
	SetUp() override
	{
		ValuesGlobalsTest::SetUp();
		test_event_base();
		server_proc = proc_start("server");
		int sv[2];
		ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
		c = server_client_create(sv[0]);
		far = new raw_peer(sv[1]);
	}

	void
	TearDown() override
	{
		cmdq_next(nullptr);
		if (present())
			server_client_lost(c);
		test_loop_turns();
		delete far;
		delete server_proc;
		server_proc = nullptr;
		ValuesGlobalsTest::TearDown();
	}

	// Whether the client is still connected (a lost one may be freed).
	bool
	present() const
	{
		return std::find(clients.begin(), clients.end(), c) !=
		    clients.end();
	}

	void
	send(uint32_t type, const std::string &body = "", int fd = -1)
	{
		ASSERT_EQ(imsg_compose(&far->ib, type, PROTOCOL_VERSION, 0, fd,
		    body.data(), body.size()), 1);
		while (far->ib.w.queued() > 0)
			ASSERT_EQ(msgbuf_write(&far->ib.w), 1);
		test_loop_turns();
	}

	void
	identify(uint32_t flags, const std::string &ttyname, int fd = -1)
	{
		send(MSG_IDENTIFY_FLAGS, std::string((char *)&flags, 4));
		send(MSG_IDENTIFY_TERM, std::string("xterm\0", 6));
		send(MSG_IDENTIFY_TTYNAME, ttyname + '\0');
		if (fd != -1)
			send(MSG_IDENTIFY_STDIN, "", fd);
		int32_t pid = 4242;
		send(MSG_IDENTIFY_CLIENTPID, std::string((char *)&pid, 4));
		send(MSG_IDENTIFY_DONE);
	}

	// Whether the server has closed its end.
	bool
	far_closed()
	{
		test_loop_turns();
		pollfd pfd = {far->fd, POLLIN, 0};
		if (poll(&pfd, 1, 200) <= 0)
			return false;
		char buf[16384];
		ssize_t n;
		while ((n = read(far->fd, buf, sizeof buf)) > 0)
			;
		return n == 0;
	}
};

TEST_F(ServerClient, IdentificationNamesAndSetsUpTheClient)
{
	enum class input { none, terminal, pipe };
	struct {
		uint32_t flags;
		const char *ttyname;
		input stdin_fd;
		const char *name;
		uint32_t terminal;
	} cases[] = {
		{ CLIENT_UTF8, "/dev/pts/9", input::terminal, "/dev/pts/9",
		  CLIENT_TERMINAL },
		{ 0, "", input::terminal, "client-4242", CLIENT_TERMINAL },
		{ 0, "", input::none, "client-4242", 0 },
		// Standard input that is not a terminal is no terminal.
		{ 0, "", input::pipe, "client-4242", 0 },
		// A control client's terminal is not the server's to use.
		{ CLIENT_CONTROL, "", input::terminal, "client-4242", 0 },
	};
	for (const auto &tc : cases) {
		SCOPED_TRACE(tc.name);
		int fd = -1;
		if (tc.stdin_fd == input::terminal) {
			fd = posix_openpt(O_RDWR | O_NOCTTY);
			ASSERT_NE(fd, -1);
		} else if (tc.stdin_fd == input::pipe) {
			int p[2];
			ASSERT_EQ(pipe(p), 0);
			close(p[1]);
			fd = p[0];
		}
		identify(tc.flags, tc.ttyname, fd);
		EXPECT_EQ(c->name, tc.name);
		EXPECT_EQ(c->flags, CLIENT_FOCUSED | CLIENT_IDENTIFIED |
		    tc.flags | tc.terminal);
		EXPECT_EQ(c->fd != -1, tc.terminal != 0);
		EXPECT_EQ(c->pid, 4242);
		EXPECT_EQ(c->term, "xterm");

		server_client_lost(c);
		test_loop_turns();
		TearDown();
		SetUp();
	}
}

// Configuration loads for the first client to identify, also when a second
// connection arrived before it had finished: the one that identifies first
// holds its command behind the loading, and the loading happens once.
TEST_F(ServerClient, ConfigurationStartsWithTheFirstClientToIdentify)
{
	char path[] = "/tmp/server-client-cfg-XXXXXX";
	int cfd = mkstemp(path);
	ASSERT_NE(cfd, -1);
	ASSERT_EQ(write(cfd, "set -g @loaded yes\n", 19), 19);
	close(cfd);
	set_cfg_file(path);
	int was_started = cfg_started, was_finished = cfg_finished;
	cfg_started = cfg_finished = 0;

	int sv[2];
	ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
	client *second = server_client_create(sv[0]);
	raw_peer *first_far = far;
	raw_peer *second_far = new raw_peer(sv[1]);
	far = second_far;
	identify(0, "");
	EXPECT_EQ(cfg_client, second);

	far = first_far;
	identify(0, "");
	EXPECT_EQ(cfg_client, second);
	cmdq_next(nullptr);
	test_loop_turns();
	EXPECT_EQ(cfg_finished, 1);
	EXPECT_NE(options_get_only(global_s_options, "@loaded"), nullptr);

	server_client_lost(second);
	test_loop_turns();
	delete second_far;
	set_cfg_file(nullptr);
	unlink(path);
	cfg_started = was_started;
	cfg_finished = was_finished;
}

TEST_F(ServerClient, FlagsAClientMayNotSetAreIgnored)
{
	identify(0xffffffff, "");
	EXPECT_EQ(c->flags & ~(CLIENT_IDENTIFY_FLAGS | CLIENT_FOCUSED |
	    CLIENT_IDENTIFIED), 0u);
	EXPECT_EQ(c->flags & CLIENT_IDENTIFY_FLAGS, CLIENT_IDENTIFY_FLAGS);
}

TEST_F(ServerClient, EnvironmentAndWorkingDirectory)
{
	send(MSG_IDENTIFY_ENVIRON, std::string("SECRET=x=y\0", 11));
	send(MSG_IDENTIFY_ENVIRON, std::string("NOVALUE\0", 8));
	send(MSG_IDENTIFY_CWD, std::string("/\0", 2));
	EXPECT_EQ(c->cwd, "/");
	send(MSG_IDENTIFY_CWD, std::string("/no/such/place\0", 15));
	const char *home = find_home();
	EXPECT_EQ(c->cwd, home != nullptr ? home : "/");
	send(MSG_IDENTIFY_DONE);

	environ_entry *e = environ_find(c->environ, "SECRET");
	ASSERT_NE(e, nullptr);
	EXPECT_EQ(e->value, "x=y");
	EXPECT_EQ(environ_find(c->environ, "NOVALUE"), nullptr);

	// Unattached, a client's processes start where it is.
	EXPECT_EQ(std::string(server_client_get_cwd(c, nullptr)), c->cwd);
	EXPECT_EQ(server_client_get_path(c, "f"), c->cwd + "/f");
	EXPECT_EQ(server_client_get_path(c, "/abs"), "/abs");
	EXPECT_EQ(std::string(server_client_get_cwd(nullptr, nullptr)),
	    home != nullptr ? home : "/");
}

TEST_F(ServerClient, IdentifyAfterDoneEndsOnlyThisConnection)
{
	identify(0, "");
	ASSERT_TRUE(present());
	send(MSG_IDENTIFY_TERM, std::string("vt100\0", 6));
	EXPECT_TRUE(far_closed());
	EXPECT_FALSE(present());
}

TEST_F(ServerClient, ShellAnswerThenTheConnectionEnds)
{
	// A default-shell that is ferl itself would start ferl again.
	options_set_string(global_s_options, "default-shell", false, "%s",
	    "/usr/local/bin/ferl");
	identify(0, "");
	send(MSG_SHELL);
	test_loop_turns();
	auto msgs = far->receive();
	ASSERT_EQ(msgs.size(), 1u);
	EXPECT_EQ(msgs[0].hdr.type, (uint32_t)MSG_SHELL);
	EXPECT_EQ(body_string(msgs[0]), std::string("/bin/sh\0", 8));
	EXPECT_TRUE(far_closed());
	EXPECT_FALSE(present());
}

TEST_F(ServerClient, ExitingIsAnsweredAndResizeFromControlChangesNothing)
{
	identify(CLIENT_CONTROL, "");
	uint32_t flags = c->flags;
	send(MSG_RESIZE);
	EXPECT_EQ(c->flags, flags);

	send(MSG_EXITING);
	auto msgs = far->receive();
	// Control mode began by asking for the client's standard input.
	ASSERT_EQ(msgs.size(), 2u);
	EXPECT_EQ(msgs[0].hdr.type, (uint32_t)MSG_READ_OPEN);
	EXPECT_EQ(msgs[1].hdr.type, (uint32_t)MSG_EXITED);
}

TEST_F(ServerClient, LostClientWithQueuedCommandsIsFreed)
{
	identify(0, "");
	int references = c->references;
	cmdq_append(c, cmdq_get_error("one"));
	cmdq_append(c, cmdq_get_error("two"));
	EXPECT_EQ(c->references, references + 2);
	close(far->fd);
	far->fd = -1;
	test_loop_turns();
	// The leak check at exit sees the record if it was not freed.
	EXPECT_FALSE(present());
}

TEST_F(ServerClient, MessageLogKeepsTheNewest)
{
	struct {
		int limit;
		std::vector<u_int> kept;
	} cases[] = {
		{ 0, {} },
		{ 1, { 4 } },
		{ 3, { 2, 3, 4 } },
		{ 10, { 0, 1, 2, 3, 4 } },
	};
	for (const auto &tc : cases) {
		options_set_number(global_options, "message-limit", tc.limit);
		c->message_log.clear();
		c->message_next = 0;
		for (int i = 0; i < 5; i++)
			server_client_add_message(c, "message %d", i);
		std::vector<u_int> kept;
		for (const auto &m : c->message_log)
			kept.push_back(m.msg_num);
		EXPECT_EQ(kept, tc.kept) << "limit " << tc.limit;
	}
	EXPECT_EQ(c->message_log.back().msg, "message 4");
}

} // namespace
