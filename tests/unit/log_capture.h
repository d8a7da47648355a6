// Test helper: what a piece of code writes to the log.
#pragma once

#include "server/log.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

// Runs fn with the log of the given process name open, in a directory of
// its own (removed afterwards); returns the log's text.
inline std::string
log_capture(const char *name, const std::function<void()> &fn)
{
	char dir[] = "/tmp/ferl-log-capture.XXXXXX";
	char old[PATH_MAX];
	if (mkdtemp(dir) == nullptr || getcwd(old, sizeof old) == nullptr ||
	    chdir(dir) != 0)
		return "";

	log_toggle(name);
	fn();
	log_toggle(name);

	std::string path = std::string(dir) + "/ferl-" + name + "-" +
	    std::to_string(getpid()) + ".log";
	std::ifstream in(path);
	std::string text((std::istreambuf_iterator<char>(in)), {});
	unlink(path.c_str());
	if (chdir(old) != 0)
		text.clear();
	rmdir(dir);
	return text;
}
