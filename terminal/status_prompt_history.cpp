// The prompt history shared by every client, and its file.
//
// The file can hold whatever was typed at the prompt, secrets included, so
// it is written readable by its owner only; it is written to a temporary
// file beside it that is then renamed over it, so a crash or a full disk
// never leaves it half written.

#include "terminal/status_prompt.h"

#include "server/ferl.h"
#include "server/log.h"
#include "server/options.h"
#include "server/unique_fd.h"

#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

std::vector<std::string> status_prompt_hlist;

void
status_prompt_add_history(const char *line)
{
	if (!status_prompt_hlist.empty() && status_prompt_hlist.back() == line)
		return;
	if (status_prompt_hlist.size() == PROMPT_HISTORY)
		status_prompt_hlist.erase(status_prompt_hlist.begin());
	status_prompt_hlist.emplace_back(line);
}

std::optional<std::string>
status_prompt_history_path()
{
	const char *history_file = options_get_string(global_options,
	    "history-file");
	if (*history_file == '\0')
		return std::nullopt;
	if (*history_file == '/')
		return std::string(history_file);
	if (history_file[0] != '~' || history_file[1] != '/')
		return std::nullopt;
	const char *home = find_home();
	if (home == nullptr)
		return std::nullopt;
	return std::string(home) + (history_file + 1);
}

void
status_prompt_load_history()
{
	std::optional<std::string> path = status_prompt_history_path();
	if (!path.has_value())
		return;
	log_debug("loading history from %s", path->c_str());

	FILE *f = fopen(path->c_str(), "r");
	if (f == nullptr) {
		log_debug("%s: %s", path->c_str(), strerror(errno));
		return;
	}
	char *line = nullptr;
	size_t size = 0;
	ssize_t length;
	while ((length = getline(&line, &size, f)) != -1) {
		if (length > 0 && line[length - 1] == '\n')
			line[length - 1] = '\0';
		status_prompt_add_history(line);
	}
	free(line);
	fclose(f);
}

// Writes every line to fd; false on a short or failed write.
static bool
status_prompt_write_history(int fd)
{
	std::string out;
	for (const std::string &line : status_prompt_hlist) {
		out += line;
		out += '\n';
	}
	const char *p = out.data();
	size_t left = out.size();
	while (left != 0) {
		ssize_t n = write(fd, p, left);
		if (n == -1 && errno == EINTR)
			continue;
		if (n <= 0)
			return false;
		p += n;
		left -= (size_t)n;
	}
	return true;
}

void
status_prompt_save_history()
{
	std::optional<std::string> path = status_prompt_history_path();
	if (!path.has_value())
		return;
	log_debug("saving history to %s", path->c_str());

	// mkostemp makes the file 0600 whatever the umask.
	std::string tmp = *path + ".XXXXXX";
	unique_fd fd(mkostemp(tmp.data(), O_CLOEXEC));
	if (fd.get() == -1) {
		log_debug("%s: %s", path->c_str(), strerror(errno));
		return;
	}
	if (!status_prompt_write_history(fd.get()) || fsync(fd.get()) != 0 ||
	    close(fd.release()) != 0 || rename(tmp.c_str(), path->c_str()) != 0) {
		log_debug("%s: %s", path->c_str(), strerror(errno));
		unlink(tmp.c_str());
	}
}
