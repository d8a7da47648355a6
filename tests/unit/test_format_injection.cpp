// Text that a pane's program controls (its title, its reported path, the
// window name it makes) is expanded exactly once: no modifier, condition,
// loop or comparison reads it as format text a second time, so a "#()" in
// it never runs.
#include "job_wait.h"
#include "object_world.h"

#include "commands/format.h"
#include "server/job.h"
#include "server/proc.h"
#include "server/server.h"
#include "terminal/screen.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

// A clock that moves on at every reading, so that every expansion may start
// its commands again.
time_t format_injection_now = 1000;

time_t
format_injection_clock()
{
	return format_injection_now++;
}

struct FormatInjection : ObjectWorld {
	std::string dir;
	session *s = nullptr;
	winlink *wl = nullptr;

	void
	SetUp() override
	{
		ObjectWorld::SetUp();
		server_proc = proc_start("server");
		format_job_set_clock(format_injection_clock);
		char tmpl[] = "/tmp/format-injection-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		dir = tmpl;

		s = new_session("main");
		wl = new_window(s, 0, 2);
		new_window(s, 1);
		// Each value runs one command if expanded twice and another
		// if expanded three times.
		for (window_pane *wp : wl->window->panes) {
			screen_set_title(&wp->base, hostile("title"));
			screen_set_path(&wp->base, "/tmp/" + hostile("path"));
		}
		window_set_name(wl->window, hostile("name").c_str());
		options_set_string(global_s_options, "@plain", false, "x");
	}

	void
	TearDown() override
	{
		job_kill_all();
		finish_jobs();
		for (const std::string &name : files())
			unlink((dir + "/" + name).c_str());
		rmdir(dir.c_str());
		format_job_set_clock(nullptr);
		delete server_proc;
		server_proc = nullptr;
		ObjectWorld::TearDown();
	}

	std::string
	hostile(const char *what)
	{
		return "#(touch " + dir + "/" + what + "1)##(touch " + dir +
		    "/" + what + "2)";
	}

	static void
	finish_jobs()
	{
		ASSERT_TRUE(test_finish_jobs());
	}

	std::vector<std::string>
	files() const
	{
		std::vector<std::string> out;
		DIR *d = opendir(dir.c_str());
		if (d == nullptr)
			return out;
		while (dirent *de = readdir(d)) {
			std::string name = de->d_name;
			if (name != "." && name != "..")
				out.push_back(name);
		}
		closedir(d);
		return out;
	}

	// Expands fmt twice, the second time with the output of the commands
	// the first started, and checks that no command made a file.
	void
	runs_nothing(const std::string &fmt)
	{
		expand(fmt);
		finish_jobs();
		expand(fmt);
		finish_jobs();
		EXPECT_TRUE(files().empty()) << fmt;
		for (const std::string &file : files())
			unlink((dir + "/" + file).c_str());
	}

	std::string
	expand(const std::string &fmt)
	{
		format_tree *ft = format_create(nullptr, nullptr,
		    FORMAT_TAG_NONE, 0);
		format_defaults(ft, nullptr, s, wl, wl->window->active);
		std::string out = format_expand(ft, fmt);
		format_free(ft);
		return out;
	}
};

// Replaces every "X" in form by name.
std::string
format_injection_fill(const char *form, const char *name)
{
	std::string out;
	for (const char *cp = form; *cp != '\0'; cp++) {
		if (*cp == 'X')
			out += name;
		else
			out += *cp;
	}
	return out;
}

TEST_F(FormatInjection, ProgramTextIsNeverExpandedAgain)
{
	ASSERT_EQ(expand("#{pane_title}"), hostile("title"));
	ASSERT_EQ(expand("#W"), hostile("name"));

	// X stands for each variable a program controls, in its long and
	// (where it has one) its one-letter form.
	const char *forms[] = {
		// Substitution: the pattern, the replacement, the flags.
		"#{s/main/X/:session_name}",
		"#{s/X/y/:session_name}",
		"#{s/m/y/X:session_name}",
		"#{s/main/[X]/;s/m/#{s/x/X/:@plain}/:session_name}",
		"#{E;s/x/X/:@plain}",
		// Expanding again, directly and through what makes a value.
		"#{E:pane_title}#{T:window_name}#{E;q:pane_path}",
		"#{E:?@plain,X,}",
		"#{T:?@plain,X,}",
		"#{E:?#{==:X,},,X}",
		"#{E;S:X}",
		"#{E;W:X}",
		"#{E;P:X}",
		"#{T;W:#{P:X}}",
		"#{E;l:X}",
		"#{E;=/1/X:@plain}",
		"#{E;p5:@plain}X",
		// Conditions, comparisons, matches and searches.
		"#{?X,a,b}",
		"#{?#{m:*touch*,X},X,X}",
		"#{==:X,x}#{!=:X,x}#{<:X,x}#{||:X,}#{&&:X,1}",
		"#{m:X,x}#{m/r:X,x}#{m:x,X}#{m/ri:x,X}",
		"#{E;m:X,x}",
		"#{C:X}#{C/r:X}#{C/X:x}",
		// Widths, markers and padding.
		"#{=/3/X:session_name}#{=/-3/X:session_name}",
		"#{=X:session_name}#{pX:session_name}#{=/X/:session_name}",
		// What a command prints, shown once more through E.
		"#{E:?@plain,#(printf %s \"X\"),}",
		"#{E:?@plain,#(printf %s \"X\"; printf %s \"#{l:##}\"),}",
	};
	const char *names[] = {
		"#{pane_title}", "#T", "#{window_name}", "#W", "#{pane_path}",
	};
	for (const char *form : forms) {
		for (const char *name : names)
			runs_nothing(format_injection_fill(form, name));
	}
}

// What a command prints is text as well, whoever chose it (a file it
// shows, a page it fetches): a "#()" in it never runs.
TEST_F(FormatInjection, CommandOutputIsNeverExpandedAgain)
{
	std::string printed = dir + ".printed";
	FILE *f = fopen(printed.c_str(), "w");
	ASSERT_NE(f, nullptr);
	fputs(hostile("printed").c_str(), f);
	fclose(f);

	const char *forms[] = {
		"#{E:?@plain,#(cat X),}",
		"#{T:?@plain,#(cat X),}",
		"#{E;S:#(cat X)}",
		"#{E;s/x/y/:?@plain,#(cat X),}",
	};
	for (const char *form : forms)
		runs_nothing(format_injection_fill(form, printed.c_str()));
	// The output's own formats expand with no command run, and the "##"
	// leaves a "#()" that is shown, not run.
	EXPECT_EQ(expand("#{E:?@plain,#(cat " + printed + "),}"),
	    "#(touch " + dir + "/printed2)");
	finish_jobs();
	EXPECT_TRUE(files().empty());
	unlink(printed.c_str());
}

// Expanding once still works: a value that holds a format, chosen by the
// user, expands; the program's text comes out as it is.
TEST_F(FormatInjection, UserFormatsStillExpandOnce)
{
	options_set_string(global_s_options, "@fmt", false, "[#{pane_title}]");
	EXPECT_EQ(expand("#{E:@fmt}"), "[" + hostile("title") + "]");
	EXPECT_EQ(expand("#{s/main/#{window_name}/:session_name}"),
	    hostile("name"));
	EXPECT_EQ(expand("#{E:?@plain,#{l:#{session_name}},}"), "main");
	EXPECT_EQ(expand("#{E;S:#{l:#{session_name}}}"), "main");
	EXPECT_TRUE(files().empty());
}

} // namespace
