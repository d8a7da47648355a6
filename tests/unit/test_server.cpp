// The server's listening socket.
#include "server/ferl.h"
#include "server/server.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

TEST(ServerSocket, MadeWithMode0660AndTheMaskKept)
{
	// An array, as mkdtemp writes the name it chose over the Xs.
	char dir[] = "/tmp/ferl-socket-XXXXXX";
	ASSERT_NE(mkdtemp(dir), nullptr);
	std::string saved = socket_path;
	// Under 022 a socket bound with mode 0777 would come out 0755, so 0660 below cannot come from
	// this mask alone.
	mode_t mask = umask(022);

	struct {
		std::string path;
		const char *error;	// null for success
	} cases[] = {
		{ std::string(dir) + "/sock", nullptr },
		{ "/no/such/dir/sock", "No such file or directory" },
		{ std::string(dir) + "/" + std::string(120, 'x'),
		    "File name too long" },
	};
	// The 120-byte name alone overflows sun_path, 108 bytes on Linux.
	for (const auto &tc : cases) {
		SCOPED_TRACE(tc.path);
		socket_path = tc.path;
		std::string cause;
		int fd = server_create_socket(&cause);
		// Reading the mask means setting it: this returns what the call left, after failures too.
		EXPECT_EQ(umask(022), 022);
		if (tc.error == nullptr) {
			ASSERT_NE(fd, -1) << cause;
			struct stat sb;
			ASSERT_EQ(stat(tc.path.c_str(), &sb), 0);
			EXPECT_TRUE(S_ISSOCK(sb.st_mode));
			EXPECT_EQ(sb.st_mode & 07777, 0660u);
			close(fd);
			// Closing leaves the name behind, and rmdir needs an empty directory.
			unlink(tc.path.c_str());
		} else {
			EXPECT_EQ(fd, -1);
			EXPECT_EQ(cause, "error creating " + tc.path + " (" +
			    tc.error + ")");
		}
	}

	umask(mask);
	socket_path = saved;
	rmdir(dir);
}
