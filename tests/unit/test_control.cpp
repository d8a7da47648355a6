#include "commands/control.h"

#include "client_peer.h"

#include <gtest/gtest.h>

#include <fcntl.h>

#include <string>
#include <vector>

static std::string
output_line(u_int pane, const std::string &bytes)
{
	std::vector<char> out(control_output_line_max(bytes.size()));
	size_t n = control_output_line(out.data(), pane,
	    (const u_char *)bytes.data(), bytes.size());
	EXPECT_LE(n, out.size());
	return std::string(out.data(), n);
}

TEST(Control, OutputLineEscapesControlBytesAndBackslash)
{
	// Every byte value, one at a time: below a space and the backslash
	// as three octal digits, everything else (DEL and 8-bit included) as
	// it is.
	for (int ch = 0; ch < 256; ch++) {
		std::string want;
		if (ch < 0x20 || ch == '\\') {
			char octal[5];
			snprintf(octal, sizeof octal, "\\%03o", ch);
			want = octal;
		} else
			want = std::string(1, (char)ch);
		EXPECT_EQ(output_line(3, std::string(1, (char)ch)),
		    "%output %3 " + want + "\n") << "byte " << ch;
	}
}

TEST(Control, OutputLineCases)
{
	struct {
		u_int pane;
		std::string bytes;
		std::string line;
	} cases[] = {
		{ 0, "", "%output %0 \n" },
		{ 12, "\r\n\\", "%output %12 \\015\\012\\134\n" },
		{ 4294967295u, "caf\xc3\xa9 \xe2\x82\xac",
		    "%output %4294967295 caf\xc3\xa9 \xe2\x82\xac\n" },
		{ 1, "\033[1mx\033[m\t", "%output %1 \\033[1mx\\033[m\\011\n" },
		// All escapes: the most room a line can take.
		{ 7, std::string(4096, '\0'),
		    "%output %7 " + [] {
			    std::string s;
			    for (int i = 0; i < 4096; i++)
				    s += "\\000";
			    return s;
		    }() + "\n" },
	};
	for (const auto &tc : cases)
		EXPECT_EQ(output_line(tc.pane, tc.bytes), tc.line);
}

using ControlStream = ClientPeerTest;

// A control client whose connection does not block, as the server's are.
static void
control_stream_start(client *c)
{
	c->flags |= CLIENT_CONTROL;
	int fd = c->peer->ibuf.fd;
	fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// The client's standard output as it arrives, passing on held output as the
// server loop does.
static std::string
control_stream_read(client *c, raw_peer *far)
{
	std::string out;
	for (int quiet = 0; quiet < 3;) {
		test_loop_turns();
		control_flush(c);
		auto msgs = far->receive(20);
		quiet = msgs.empty() ? quiet + 1 : 0;
		for (auto &msg : msgs) {
			if (msg.hdr.type == MSG_WRITE && msg_int(&msg) == 1)
				out += body_string(msg, 4);
		}
	}
	return out;
}

TEST_F(ControlStream, TooFarBehindDropsWhatWaitsAfterTheLineInFlight)
{
	control_stream_start(c);

	// Fill the connection's queue but for one message (the stream's open
	// and then one message a line), so that a long line goes only in
	// part.
	std::string expect;
	for (int i = 0; i < 63; i++) {
		std::string line = "%output %0 " + std::to_string(i) + "\n";
		client_file_print_buffer(c, line.data(), line.size());
		expect += line;
	}
	std::string in_flight(20000, 'x');
	in_flight += '\n';
	client_file_print_buffer(c, in_flight.data(), in_flight.size());
	expect += in_flight;

	std::string behind(CONTROL_BUFFER_MAX, 'y');
	behind += '\n';
	client_file_print_buffer(c, behind.data(), behind.size());
	control_flush(c);
	EXPECT_TRUE(c->flags & CLIENT_EXIT);
	EXPECT_EQ(c->retval, 1);

	// Nothing more goes after the last line.
	control_write(c, "%%sessions-changed");
	EXPECT_EQ(control_stream_read(c, far),
	    expect + "%exit too far behind\n");
}

TEST_F(ControlStream, OutputBelowTheBoundIsAllSent)
{
	control_stream_start(c);

	std::string line(100000, 'z');
	line += '\n';
	std::string expect;
	for (int i = 0; i < 100; i++) {
		client_file_print_buffer(c, line.data(), line.size());
		expect += line;
	}
	control_flush(c);
	EXPECT_FALSE(c->flags & CLIENT_EXIT);
	EXPECT_EQ(control_stream_read(c, far), expect);
}
