// What the parts of the format module share and nobody else needs: the
// expansion walk itself, the verbose trace, loops, search and trimming.
#pragma once

#include "commands/format.h"
#include "server/log.h"
#include "server/resize.h"

#include <initializer_list>
#include <string>
#include <string_view>

#include <sys/types.h>

#include <vector>

// One parsed modifier of a "#{...}": one or two characters and its
// arguments, each already expanded.
struct format_modifier {
	char modifier[3] = {};
	u_int size = 0;
	std::vector<std::string> argv;
};

// The widest text "=" keeps and "p" pads to: what a window can show. Larger
// numbers are taken as this, so that a stray digit cannot make the server
// fill hundreds of megabytes.
constexpr long long FORMAT_WIDTH_MAX = WINDOW_MAXIMUM;
// How many bytes one "s" may add to its text; a substitution that would add
// more (a pattern matching empty text with a long replacement) leaves the
// text as it was.
constexpr size_t FORMAT_SUBSTITUTE_GROWTH = 65536;

// The most work one expansion may do, so that no format (loops inside
// loops, say) can hold the server: a "#{}" or "#()" replaced is one step, a
// loop pass FORMAT_WORK_PASS steps (it fills a tree of its own), and every
// FORMAT_WORK_BYTES bytes a replacement adds one more. When it is spent the
// expansion ends with what it has made.
constexpr uint64_t FORMAT_WORK_MOST = 100000;
constexpr uint64_t FORMAT_WORK_PASS = 50;
constexpr uint64_t FORMAT_WORK_BYTES = 64;
// The most matching one expansion may do, in regsub_charge's units (about
// a tenth of a second at worst): a match or substitution that would pass it
// is refused as a pattern that does not compile is.
constexpr uint64_t FORMAT_MATCH_MOST = 1 << 22;

struct format_budget {
	uint64_t work = 0;
	uint64_t matching = FORMAT_MATCH_MOST;
};

// Counts n steps of the running expansion's work; false once it is spent.
bool format_charge(format_tree *ft, uint64_t n);
// The matching work left to the running expansion, for regsub_charge.
uint64_t *format_matching(format_tree *ft);

// In the text of a "#()" command, a value pane programs control stands as
// FORMAT_JOB_MARK, its index in the job's values (with "q" after it when it
// must arrive as one word) and FORMAT_JOB_MARK again.
constexpr char FORMAT_JOB_MARK = '\x1f';

// Puts one field of the tree's #() command values back as it was when a
// scope ends. Does nothing when the tree is not expanding a command.
template <class T>
class format_job_restore {
public:
	format_job_restore(format_tree *ft, T format_job_values::*field)
	    : jv_(ft->job_values), field_(field)
	{
		if (jv_ != nullptr)
			saved_ = jv_->*field_;
	}
	~format_job_restore()
	{
		if (jv_ != nullptr)
			jv_->*field_ = saved_;
	}
	format_job_restore(const format_job_restore &) = delete;
	format_job_restore &operator=(const format_job_restore &) = delete;

protected:
	format_job_values *jv_;
	T format_job_values::*field_;
	T saved_{};
};

// For one scope: whether expanded text goes into the #() command as it is.
struct format_job_scope : format_job_restore<bool> {
	format_job_scope(format_tree *ft, bool active)
	    : format_job_restore(ft, &format_job_values::active)
	{
		if (jv_ != nullptr)
			jv_->active = active;
	}
};

// For one scope: what is read decides only a test or a number, never text
// of the command or of the value, so the reads are forgotten.
struct format_job_test : format_job_restore<u_int> {
	explicit format_job_test(format_tree *ft)
	    : format_job_restore(ft, &format_job_values::reads), ft_(ft),
	      program_reads_(ft->program_reads)
	{
	}
	~format_job_test() { ft_->program_reads = program_reads_; }
	format_job_test(const format_job_test &) = delete;
	format_job_test &operator=(const format_job_test &) = delete;

private:
	format_tree *ft_;
	u_int program_reads_;
};

// Whether the trace is wanted: logging is on or the tree is verbose. Checked
// before any trace text is made.
inline bool
format_logging(const format_tree *ft)
{
	return log_enabled() || (ft->flags & FORMAT_VERBOSE);
}

void format_log1(format_tree *ft, const char *from, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));
#define format_log(ft, from, ...) do {				\
	if (format_logging(ft))					\
		format_log1(ft, from, __VA_ARGS__);		\
} while (0)

std::string format_expand1(format_tree *ft, std::string_view fmt, bool time);

// Loops (format_loop.cpp): the body for every session, window or pane.
std::string format_loop_sessions(format_tree *ft, std::string_view body);
bool format_loop_windows(format_tree *ft, std::string_view body,
    std::string *value);
bool format_loop_panes(format_tree *ft, std::string_view body,
    std::string *value);
// "C": the line of the tree's pane that matches term, plus one; "0" when
// none or when there is no pane.
std::string format_search(format_tree *ft, const format_modifier *fm,
    const std::string &term);

// Keeps a value that pane programs control among a #() command's values and
// returns the mark that stands for it; word when it must arrive as one word.
std::string format_job_mark(format_job_values *jv, std::string value,
    bool word);

// The job tidy timer, armed by the first tree made.
void format_job_timer_start();

// Every name a layer's fill may add. Each set is a bit; a lookup asks once
// which sets have a name, not each set in turn.
struct format_names {
	uint32_t bit;

	format_names(std::initializer_list<std::string_view> list);
	bool
	has(std::string_view key) const
	{
		return (format_names_of(key) & bit) != 0;
	}
	// The bits of the sets that have key.
	static uint32_t format_names_of(std::string_view key);
};

// format_add_layer's fill for a function of one object.
template <class T, void (*fill)(format_tree *, T *)>
void
format_fill(format_tree *ft, void *obj)
{
	fill(ft, static_cast<T *>(obj));
}

// The variables of a client and of a session that only one of the builds
// has.
void format_defaults_client_build(format_tree *ft, client *c);
void format_defaults_session_build(format_tree *ft, session *s);

// The "=N" modifier: the first limit display columns of value for a
// positive limit, the last -limit for a negative one. Each build trims in
// its own way (format_trim_current.cpp here).
std::string format_trim(std::string_view value, long long limit);
