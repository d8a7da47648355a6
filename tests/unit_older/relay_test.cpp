// The older build's standard-stream relay: the block codec, output pushed
// as blocks, and standard input handed to its consumer.
#include "older/relay.h"

#include "../unit/raw_peer.h"
#include "../unit/values_globals.h"

#include "commands/cfg.h"
#include "commands/cmd.h"
#include "commands/cmd_parse.h"
#include "commands/cmd_queue.h"
#include "older/cmd_buffer.h"
#include "server/environ.h"
#include "server/options.h"
#include "server/paste.h"
#include "server/session.h"
#include "server/window.h"
#include "server/window_pane.h"
#include "terminal/grid.h"
#include "terminal/screen.h"

#include "server/file.h"
#include "server/msg.h"
#include "server/proc.h"
#include "server/server_client.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The claimed size and the real body length are set apart, so a test can make them disagree. A
// body of 8199 cuts off the last byte of the block, and one of 8201 adds a zero byte after it.
imsg
block_message(int64_t size, size_t body = sizeof(msg_stdio_block))
{
	msg_stdio_block block = {};
	block.size = size;
	memset(block.data, 'x', sizeof block.data);
	imsg msg;
	msg.data.resize(body);
	// An empty vector may give a null data(), which memcpy must not be handed even for no bytes.
	if (body != 0)
		memcpy(msg.data.data(), &block, std::min(body, sizeof block));
	return msg;
}

TEST(OlderRelayCodec, FillTakesAtMostOneBlockAndZeroesTheRest)
{
	// Nothing, part of a block, exactly one block, and more than one. Of 10000 bytes the fill
	// reports 8192, while the buffer still holds all 10000.
	for (size_t len : {0ul, 5ul, 8192ul, 10000ul}) {
		unique_evbuffer evb(evbuffer_new());
		std::string data(len, 'a');
		evbuffer_add(evb.get(), data.data(), data.size());
		msg_stdio_block block;
		// Every byte starts as 0xff, so a tail the fill failed to zero would show up in the
		// comparison below.
		memset(&block, 0xff, sizeof block);

		size_t got = relay_block_fill(&block, evb.get());
		size_t want = std::min(len, RELAY_DATA_MAX);
		EXPECT_EQ(got, want) << len;
		EXPECT_EQ(block.size, (int64_t)want);
		EXPECT_EQ(std::string(block.data, want), std::string(want, 'a'));
		EXPECT_EQ(std::string(block.data + want, RELAY_DATA_MAX - want),
		    std::string(RELAY_DATA_MAX - want, '\0'));
		// The buffer keeps the bytes until they are sent.
		EXPECT_EQ(evbuffer_get_length(evb.get()), len);
	}
}

TEST(OlderRelayCodec, GetRefusesWhatWouldReadOutsideTheBlock)
{
	// Size and body are judged separately. A size of 8192 just fits the 8192 data bytes of an
	// 8200-byte body, and 8193 is one too many whatever negative_ok says. Negative sizes pass only
	// with negative_ok, and a body one byte off is refused even when its size of 5 would fit.
	struct {
		int64_t size;
		size_t body;
		bool negative_ok;
		bool ok;
	} cases[] = {
		{0, 8200, false, true},
		{8192, 8200, false, true},
		{8193, 8200, false, false},
		{8193, 8200, true, false},
		{INT64_MAX, 8200, true, false},
		{-1, 8200, false, false},
		{-1, 8200, true, true},
		{INT64_MIN, 8200, true, true},
		{5, 8199, false, false},
		{5, 8201, false, false},
		{0, 0, true, false},
	};
	for (const auto &t : cases) {
		imsg msg = block_message(t.size, t.body);
		msg_stdio_block block;
		EXPECT_EQ(relay_block_get(&msg, &block, t.negative_ok), t.ok)
		    << t.size << " " << t.body << " " << t.negative_ok;
	}
}

void
relay_test_dispatch(imsg *msg, void *arg)
{
	// A null message is passed over and leaves the client alone, since TearDown is what releases
	// it.
	if (msg != nullptr)
		server_client_dispatch_stream(static_cast<client *>(arg), msg);
}

struct consumer_calls {
	std::vector<int> closed;
	std::string data;
	bool release = true;
};

// Takes everything waiting and drains it, so each call adds only bytes that arrived since the one
// before. closed keeps one entry per call, which lets a test check how often and in what order it
// was called.
void
record_stdin(client *c, int closed, void *arg)
{
	auto *calls = static_cast<consumer_calls *>(arg);
	calls->closed.push_back(closed);
	evbuffer *in = server_client_stdin(c);
	size_t len = evbuffer_get_length(in);
	calls->data.append((const char *)evbuffer_pullup(in, -1), len);
	evbuffer_drain(in, len);
	// Letting go at the closing call gives back the client reference that came with the callback
	// and makes room for another consumer.
	if (closed && calls->release)
		server_clear_stdin_callback(c);
}

// A client joined to the test by a socket pair: the server side writes and dispatches through
// c->peer, while far is the bare other end, where tests read what was sent and send messages of
// their own.
struct OlderRelay : testing::Test {
	proc *p = nullptr;
	client *c = nullptr;
	raw_peer *far = nullptr;

	void
	SetUp() override
	{
		test_event_base();
		p = proc_start("server");
		int sv[2];
		ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
		c = new client;
		c->name = "test";
		c->peer = proc_add_peer(p, sv[0], relay_test_dispatch, c);
		far = new raw_peer(sv[1]);
	}

	void
	TearDown() override
	{
		// Lets retries that still wait on the loop run first, as each holds a reference that would
		// upset the count below.
		test_loop_turns();
		c->flags |= CLIENT_DEAD;
		// A consumer still registered is told that the input closed, so that it can give up its
		// reference before the count.
		if (c->stdin_callback != nullptr)
			c->stdin_callback(c, 1, c->stdin_callback_data);
		test_loop_turns();
		// Only the fixture's own reference may be left. A retry or callback that kept one fails
		// here, in whichever test caused it.
		EXPECT_EQ(c->references, 1);
		proc_remove_peer(c->peer);
		c->peer = nullptr;
		server_client_unref(c);
		test_loop_turns();
		delete far;
		delete p;
	}

	// Every message the far end is sent until the server falls silent.
	std::vector<imsg>
	received()
	{
		// Messages are taken off the socket, so a second call returns only what was sent after the
		// first.
		std::vector<imsg> all;
		for (;;) {
			test_loop_turns();
			auto msgs = far->receive(50);
			if (msgs.empty())
				return all;
			for (auto &m : msgs)
				all.push_back(std::move(m));
		}
	}

	void
	send_stdin(int64_t size, const std::string &data = "")
	{
		// The size goes out as given, so 0 or -1 can be sent with no data. The data must fit in
		// one block, because the copy is not bounded here.
		msg_stdio_block block = {};
		block.size = size;
		memcpy(block.data, data.data(), data.size());
		far->send(MSG_STDIN, block);
		test_loop_turns();
	}
};

TEST_F(OlderRelay, LongOutputGoesAsSeveralWholeBlocks)
{
	std::string text;
	// Counting up makes every stretch of text different, so swapped or repeated blocks could not
	// pass. The loop stops at exactly 20000 bytes, after "4221,".
	for (int i = 0; text.size() < 20000; i++)
		text += std::to_string(i) + ",";
	client_file_print_buffer(c, text.data(), text.size());
	client_file_error(c, "oops\n");

	std::string out, err;
	std::vector<int64_t> sizes;
	for (const imsg &m : received()) {
		// Blocks travel whole however little they hold: the five bytes of the error also take
		// 8200.
		ASSERT_EQ(m.data.size(), 8200u) << m.hdr.type;
		auto block = msg_fixed<msg_stdio_block>(&m);
		if (m.hdr.type == MSG_STDOUT) {
			sizes.push_back(block.size);
			out.append(block.data, block.size);
		} else {
			ASSERT_EQ(m.hdr.type, (uint32_t)MSG_STDERR);
			err.append(block.data, block.size);
		}
	}
	// 20000 less two full blocks of 8192 leaves 3616 for the third.
	size_t last = text.size() - 2 * RELAY_DATA_MAX;
	EXPECT_EQ(sizes, (std::vector<int64_t>{8192, 8192, (int64_t)last}));
	EXPECT_EQ(out, text);
	EXPECT_EQ(err, "oops\n");
	EXPECT_EQ(evbuffer_get_length(c->stdout_data.get()), 0u);
}

TEST_F(OlderRelay, ControlClientErrorsGoInOrderWithItsOutput)
{
	// For a control client errors travel as MSG_STDOUT too, so one stream keeps all three lines in
	// the order they were printed.
	c->flags |= CLIENT_CONTROL;
	client_file_print(c, "one\n");
	client_file_error(c, "two\n");
	client_file_print(c, "three\n");

	std::string out;
	for (const imsg &m : received()) {
		ASSERT_EQ(m.hdr.type, (uint32_t)MSG_STDOUT);
		auto block = msg_fixed<msg_stdio_block>(&m);
		out.append(block.data, block.size);
	}
	EXPECT_EQ(out, "one\ntwo\nthree\n");
}

TEST_F(OlderRelay, NothingGoesToAnAttachedClient)
{
	// No session lives at this address. The print has to decide on the pointer being set, without
	// reading through it, and the pointer is cleared again before the loop turns.
	session *s = reinterpret_cast<session *>(8);
	c->session = s;
	client_file_print(c, "drawn over\n");
	c->session = nullptr;
	EXPECT_TRUE(received().empty());
}

TEST_F(OlderRelay, RefusedBlocksStayAndGoOnALaterTurn)
{
	// A connection that refuses messages keeps the data in the buffer,
	// and the retry holds a reference until it runs.
	c->peer->flags |= PEER_BAD;
	client_file_print(c, "kept\n");
	EXPECT_EQ(evbuffer_get_length(c->stdout_data.get()), 5u);
	EXPECT_EQ(c->references, 2);
	// Lifted before the loop turns, so the retry run by received() finds a connection that accepts
	// the block.
	c->peer->flags &= ~PEER_BAD;
	std::string out;
	for (const imsg &m : received()) {
		auto block = msg_fixed<msg_stdio_block>(&m);
		out.append(block.data, block.size);
	}
	EXPECT_EQ(out, "kept\n");
	EXPECT_EQ(c->references, 1);
}

TEST_F(OlderRelay, StdinConsumerIsRefusedWhereThereIsNoStdin)
{
	// Each condition is set alone and undone before the next, so every refusal has one possible
	// cause. A refused call takes no reference, which is why the count is 2 after the first
	// success: the fixture's and the callback's.
	consumer_calls calls;
	std::string cause;
	EXPECT_EQ(server_set_stdin_callback(nullptr, record_stdin, &calls,
	    &cause), -1);
	EXPECT_EQ(cause, "no client with stdin");

	c->session = reinterpret_cast<session *>(8);
	EXPECT_EQ(server_set_stdin_callback(c, record_stdin, &calls, &cause),
	    -1);
	EXPECT_EQ(cause, "no client with stdin");
	c->session = nullptr;

	c->flags |= CLIENT_TERMINAL;
	EXPECT_EQ(server_set_stdin_callback(c, record_stdin, &calls, &cause),
	    -1);
	EXPECT_EQ(cause, "stdin is a tty");
	c->flags &= ~CLIENT_TERMINAL;

	ASSERT_EQ(server_set_stdin_callback(c, record_stdin, &calls, &cause),
	    0);
	EXPECT_EQ(c->references, 2);
	// The same callback with the same data is refused as well: a client has one consumer at a
	// time.
	EXPECT_EQ(server_set_stdin_callback(c, record_stdin, &calls, &cause),
	    -1);
	EXPECT_EQ(cause, "stdin in use");
	EXPECT_TRUE(calls.closed.empty());
	// calls ends with this test body, and TearDown calls any callback still set, so it has to be
	// cleared here.
	server_clear_stdin_callback(c);
}

TEST_F(OlderRelay, StdinReachesItsConsumerUntilItEnds)
{
	consumer_calls calls;
	std::string cause;
	// Nothing is kept before a consumer asks.
	send_stdin(3, "old");
	ASSERT_EQ(server_set_stdin_callback(c, record_stdin, &calls, &cause),
	    0);
	// Registering sends the client one empty MSG_STDIN, the request to start sending its input.
	auto msgs = received();
	ASSERT_EQ(msgs.size(), 1u);
	EXPECT_EQ(msgs[0].hdr.type, (uint32_t)MSG_STDIN);
	EXPECT_TRUE(msgs[0].data.empty());

	send_stdin(6, "hello\n");
	send_stdin(3, "abc");
	send_stdin(0);
	// One call for each block, with the block of size 0 arriving as the closing call. The earlier
	// "old" is missing from the data.
	EXPECT_EQ(calls.closed, (std::vector<int>{0, 0, 1}));
	EXPECT_EQ(calls.data, "hello\nabc");
	EXPECT_EQ(c->stdin_callback, nullptr);
	EXPECT_EQ(c->references, 1);
}

TEST_F(OlderRelay, ReadErrorEndsStdin)
{
	consumer_calls calls;
	std::string cause;
	ASSERT_EQ(server_set_stdin_callback(c, record_stdin, &calls, &cause),
	    0);
	// A size of -1 reports a failed read. The consumer sees the same closing call as at a normal
	// end.
	send_stdin(-1);
	EXPECT_EQ(calls.closed, (std::vector<int>{1}));
	EXPECT_TRUE(c->stdin_closed);
}

TEST_F(OlderRelay, ConsumerOfEndedStdinHearsOnTheNextTurn)
{
	consumer_calls first, second;
	std::string cause;
	ASSERT_EQ(server_set_stdin_callback(c, record_stdin, &first, &cause),
	    0);
	send_stdin(0);
	ASSERT_EQ(first.closed, (std::vector<int>{1}));

	// Not at once: the command that asks has yet to return and wait.
	ASSERT_EQ(server_set_stdin_callback(c, record_stdin, &second, &cause),
	    0);
	EXPECT_TRUE(second.closed.empty());
	test_loop_turns();
	EXPECT_EQ(second.closed, (std::vector<int>{1}));
	EXPECT_EQ(c->stdin_callback, nullptr);
}

TEST_F(OlderRelay, MalformedStdinDropsTheClient)
{
	struct {
		int64_t size;
		size_t body;
	} cases[] = { {8193, 8200}, {INT64_MAX, 8200}, {5, 100}, {5, 8201} };
	for (const auto &t : cases) {
		consumer_calls calls;
		std::string cause;
		// The case before left the connection marked bad, and the request for input could not be
		// sent over it.
		c->peer->flags &= ~PEER_BAD;
		ASSERT_EQ(server_set_stdin_callback(c, record_stdin, &calls,
		    &cause), 0);
		received();
		std::vector<unsigned char> body(t.body, 'y');
		// Only the leading size is overwritten, and the body keeps its own length. The body of 100
		// bytes has room for its 5 but is refused for not being a whole block.
		memcpy(body.data(), &t.size, sizeof t.size);
		far->send(MSG_STDIN, body.data(), body.size());
		test_loop_turns();
		EXPECT_TRUE(c->peer->flags & PEER_BAD) << t.size << " " << t.body;
		EXPECT_TRUE(calls.closed.empty());
		EXPECT_EQ(c->stdin_data, nullptr);
		// The consumer never got a closing call, so it did not unregister itself, and the next
		// case needs the place free.
		server_clear_stdin_callback(c);
	}
}

// The older entries of the buffer commands, run for the test's client.
struct OlderBufferCommands : OlderRelay {
	void
	SetUp() override
	{
		values_globals_create();
		OlderRelay::SetUp();
		c->queue = cmdq_new();
	}

	void
	TearDown() override
	{
		// The reverse of SetUp: the client and its last loop turns finish while the global options
		// still exist.
		OlderRelay::TearDown();
		while (paste_buffer *pb = paste_get_top(nullptr))
			paste_free(pb);
		values_globals_free();
	}

	// Runs a command line whose command is entry, for the client (for no
	// client, with for_client false).
	void
	run(const cmd_entry *entry, const char *line, bool for_client = true)
	{
		cmd_parse_result pr = cmd_parse_from_string(line, nullptr);
		ASSERT_EQ(pr.status, CMD_PARSE_SUCCESS) << pr.error;
		// The line is parsed by the usual table and only then given the older entry, so its flags
		// must be valid there as well. Only the first command is switched, so a line should hold
		// just one.
		pr.cmdlist->commands.front()->entry = entry;
		cmdq_append(for_client ? c : nullptr, cmdq_get_command(
		    pr.cmdlist, nullptr, nullptr, 0));
		cmd_list_free(pr.cmdlist);
		turns();
	}

	void
	turns()
	{
		// A fixed number of rounds, because a command waiting for standard input stays queued and
		// waiting for an empty queue would not end. Queue and loop alternate, since each can give
		// the other work.
		for (int i = 0; i < 5; i++) {
			cmdq_next(c);
			cmdq_next(nullptr);
			test_loop_turns(1);
		}
	}

	// The data of every block of a type sent so far.
	std::map<uint32_t, std::string>
	relayed()
	{
		std::map<uint32_t, std::string> out;
		for (const imsg &m : received()) {
			// The entry is made before the length is checked, so an empty MSG_STDIN request still
			// counts as seen, with no text.
			auto &text = out[m.hdr.type];
			if (m.data.size() == sizeof(msg_stdio_block)) {
				auto block = msg_fixed<msg_stdio_block>(&m);
				text.append(block.data, block.size);
			}
		}
		return out;
	}
};

TEST_F(OlderBufferCommands, LoadBufferTakesStdinOnceItEnds)
{
	run(&cmd_load_buffer_entry_older, "load-buffer -b x -");
	EXPECT_EQ(relayed().count(MSG_STDIN), 1u);
	// The command is still in the queue, waiting for input. Data alone does not create the buffer;
	// the block of size 0 does.
	EXPECT_FALSE(cmdq_empty(c->queue));
	send_stdin(4, "abc\n");
	EXPECT_EQ(paste_get_name("x"), nullptr);
	send_stdin(0);
	turns();
	ASSERT_NE(paste_get_name("x"), nullptr);
	EXPECT_EQ(paste_get_name("x")->data, "abc\n");
	EXPECT_TRUE(cmdq_empty(c->queue));
	EXPECT_EQ(c->retval, 0);
}

TEST_F(OlderBufferCommands, LoadBufferFailures)
{
	// Where there is no standard input to take: the path and the cause.
	c->flags |= CLIENT_TERMINAL;
	run(&cmd_load_buffer_entry_older, "load-buffer -");
	EXPECT_EQ(relayed()[MSG_STDERR], "-: stdin is a tty\n");
	c->flags &= ~CLIENT_TERMINAL;

	// A buffer that cannot be stored: its cause is a line of its own on
	// standard error, and the command has failed.
	c->retval = 0;
	// The empty name is found out only when the input has ended and the buffer is to be stored, so
	// the data must be sent first.
	run(&cmd_load_buffer_entry_older, "load-buffer -b '' -");
	send_stdin(3, "abc");
	send_stdin(0);
	turns();
	EXPECT_EQ(relayed()[MSG_STDERR], "empty buffer name\n");
	EXPECT_EQ(c->retval, 1);
	EXPECT_TRUE(cmdq_empty(c->queue));
	// The data was not kept under some other name either.
	EXPECT_EQ(paste_get_top(nullptr), nullptr);
}

TEST_F(OlderBufferCommands, ShowAndSaveBufferToStdout)
{
	std::string cause;
	// 9001 bytes do not fit in one block, so the output has to be joined from 8192 and 809.
	ASSERT_EQ(paste_set(std::string(9000, 'b') + "\n", "p", &cause), 0);
	run(&cmd_show_buffer_entry_older, "show-buffer -b p");
	EXPECT_EQ(relayed()[MSG_STDOUT], std::string(9000, 'b') + "\n");
	run(&cmd_save_buffer_entry_older, "save-buffer -b p -");
	EXPECT_EQ(relayed()[MSG_STDOUT], std::string(9000, 'b') + "\n");
	run(&cmd_show_buffer_entry_older, "show-buffer -b nope");
	EXPECT_EQ(relayed()[MSG_STDERR], "no buffer nope\n");
}

TEST_F(OlderBufferCommands, FilesAreReadAndWrittenByTheServer)
{
	// mkdtemp writes the final name over the X's, so this must be a writable array.
	char dir[] = "/tmp/ferl-relay-XXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	c->cwd = dir;
	std::string path = std::string(dir) + "/in";
	FILE *f = fopen(path.c_str(), "w");
	ASSERT_NE(f, nullptr);
	fputs("from file", f);
	fclose(f);

	// Relative paths are the client's.
	run(&cmd_load_buffer_entry_older, "load-buffer -b f in");
	ASSERT_NE(paste_get_name("f"), nullptr);
	EXPECT_EQ(paste_get_name("f")->data, "from file");
	run(&cmd_save_buffer_entry_older, "save-buffer -b f out");
	run(&cmd_save_buffer_entry_older, "save-buffer -a -b f out");
	std::string out = std::string(dir) + "/out";
	f = fopen(out.c_str(), "r");
	ASSERT_NE(f, nullptr);
	char text[64] = {};
	// Nine bytes from the first save and nine more from the one with -a, which appends.
	EXPECT_EQ(fread(text, 1, sizeof text - 1, f), 18u);
	fclose(f);
	EXPECT_STREQ(text, "from filefrom file");

	run(&cmd_load_buffer_entry_older, "load-buffer missing");
	run(&cmd_save_buffer_entry_older, "save-buffer -b f no/such/out");
	EXPECT_EQ(relayed()[MSG_STDERR], std::string(dir) +
	    "/missing: No such file or directory\n" + dir +
	    "/no/such/out: No such file or directory\n");
	EXPECT_EQ(c->retval, 1);

	// rmdir removes only an empty directory, so both files go first.
	unlink(path.c_str());
	unlink(out.c_str());
	rmdir(dir);
}

TEST_F(OlderBufferCommands, AnAttachedClientSeesTheBufferInViewMode)
{
	// Here the command needs a real session with a current window and active pane, because the
	// pane is where the text is shown.
	session *s = session_create(nullptr, "s", "/", environ_create(),
	    options_create(global_s_options), nullptr);
	window *w = window_create(20, 5, 0, 0);
	window_pane *wp = window_add_pane(w, nullptr, 100, 0);
	window_set_active_pane(w, wp, 0);
	std::string cause;
	winlink *wl = session_attach(s, w, -1, &cause);
	ASSERT_NE(wl, nullptr) << cause;
	session_set_current(s, wl);
	ASSERT_EQ(paste_set("one\ttab\n\001two", "p", &cause), 0);

	c->session = s;
	run(&cmd_show_buffer_entry_older, "show-buffer -b p");
	c->session = nullptr;
	EXPECT_TRUE(relayed().empty());
	ASSERT_FALSE(wp->modes.empty());
	auto row = [wp](u_int y) {
		std::string out;
		for (u_int x = 0; x < screen_size_x(wp->screen); x++) {
			grid_cell gc;
			grid_view_get_cell(wp->screen->grid, x, y, &gc);
			out.append((const char *)gc.data.data, gc.data.size);
		}
		// Trailing blanks are cut. In a blank row the search gives npos, which plus one is 0, so
		// the result is empty.
		return out.substr(0, out.find_last_not_of(' ') + 1);
	};
	// The tab and the control byte appear as octal escapes, which makes the first line ten
	// characters long. Whatever else stands on the top row is not compared.
	EXPECT_EQ(row(0).substr(0, 10), "one\\011tab");
	EXPECT_EQ(row(1), "\\001two");

	session_destroy(s, 0, "test");
	cmdq_next(nullptr);
	test_loop_turns();
}

TEST_F(OlderBufferCommands, WithoutAClientThereIsNoStdout)
{
	std::string cause;
	ASSERT_EQ(paste_set("data", "p", &cause), 0);
	// The list is global: emptied first so that back() comes from this run, and again afterwards
	// so that nothing is left for other tests.
	cfg_causes.clear();
	run(&cmd_show_buffer_entry_older, "show-buffer -b p", false);
	ASSERT_FALSE(cfg_causes.empty());
	EXPECT_NE(cfg_causes.back().find("can't write to stdout"),
	    std::string::npos) << cfg_causes.back();
	cfg_causes.clear();
	EXPECT_TRUE(relayed().empty());
}

} // namespace
