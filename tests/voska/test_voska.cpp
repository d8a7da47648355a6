// voska's fstab option words: which set or clear mount flags and which reach
// the file system as its data string.
#include "voska/voska.h"

#include <gtest/gtest.h>
#include <sys/mount.h>

namespace {

struct mount_options_case {
	const char *options;
	unsigned long flags;
	const char *data;
};

const mount_options_case mount_options_cases[] = {
	{ "", 0, "" },
	{ "defaults", 0, "" },
	{ "nosuid,relatime", MS_NOSUID, "relatime" },
	{ "ro,bind", MS_RDONLY | MS_BIND, "" },
	{ "nosuid,nodev,noexec,noatime,nodiratime,sync",
	    MS_NOSUID | MS_NODEV | MS_NOEXEC | MS_NOATIME | MS_NODIRATIME |
	    MS_SYNCHRONOUS, "" },
	// A later word undoes an earlier one.
	{ "ro,rw", 0, "" },
	{ "noexec,exec,nodev,dev,nosuid,suid,sync,async", 0, "" },
	{ "noatime,atime,nodiratime,diratime", 0, "" },
	// Whole words only: these merely begin with a table word.
	{ "rootcontext=system_u:object_r:tmp_t:s0", 0,
	    "rootcontext=system_u:object_r:tmp_t:s0" },
	{ "rox,rwx,devices,execute,binding,syncs", 0,
	    "rox,rwx,devices,execute,binding,syncs" },
	// File-system words keep their order; empty words are dropped.
	{ "size=64k,ro,,mode=0700,", MS_RDONLY, "size=64k,mode=0700" },
};

TEST(VoskaMountOptions, FlagsAndData)
{
	for (const auto &c : mount_options_cases) {
		unsigned long flags = 12345;
		std::string data = "stale";
		voska_mount_options(c.options, &flags, &data);
		EXPECT_EQ(flags, c.flags) << c.options;
		EXPECT_EQ(data, c.data) << c.options;
	}
}

} // namespace
