// "#()" in formats: shell commands run in the background as jobs, cached per
// client and per command, so that a status line shows the newest output it
// knows without waiting.
//
// Each client that asked for a "#()" has its own set of job records; trees
// without a job-owning client use the global set. A record is found by the
// tree's tag and the command as written, and lives until nobody has asked
// for it for an hour (looked at every minute) or until its client is lost.
// Its running job, when there is one, points back at it; the record ends
// that job before it goes.
//
// Values that pane programs control (a title, a path, a window name...)
// never become part of a command: the command refers to them as
// ${FERL_FORMAT_1}, ${FERL_FORMAT_2}... and the job runs with those
// variables set, so the shell takes them as text and never as syntax, the
// way a query takes its parameters.
#include "commands/format.h"
#include "commands/format_internal.h"

#include "server/environ.h"
#include "server/job.h"
#include "server/log.h"
#include "server/proc.h"
#include "server/server_client.h"
#include "server/server_fn.h"
#include "server/xmalloc.h"

#include <map>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace {

struct format_job {
	client *c = nullptr;
	uint32_t tag = 0;
	std::string cmd;
	std::optional<std::string> expanded;
	std::vector<std::string> values;	// FERL_FORMAT_1...

	time_t last = 0;
	std::string out;
	bool updated = false;

	job *running = nullptr;
	bool status = false;

	format_job() = default;
	format_job(const format_job &) = delete;
	format_job &operator=(const format_job &) = delete;
	~format_job()
	{
		if (running != nullptr)
			job_free(running);
	}
};

// Ordered by tag, then by command byte-wise; looked up without copying the
// command.
struct format_job_less {
	using is_transparent = void;
	template <class A, class B>
	bool
	operator()(const A &a, const B &b) const
	{
		if (a.first != b.first)
			return a.first < b.first;
		return std::string_view(a.second) < std::string_view(b.second);
	}
};
using format_job_set = std::map<std::pair<uint32_t, std::string>,
    std::unique_ptr<format_job>, format_job_less>;

// Never destroyed: their records end jobs, which must not happen while the
// process exits.
format_job_set &format_jobs = *new format_job_set;
std::map<client *, format_job_set> &format_client_jobs =
    *new std::map<client *, format_job_set>;

event *format_job_event;

time_t
format_job_clock_default()
{
	return time(nullptr);
}
time_t (*format_job_clock)() = format_job_clock_default;

// Reads the complete lines waiting in the job's output; false when there
// is none, else *line is the last.
bool
format_job_last_line(job *j, std::string *line)
{
	evbuffer *in = bufferevent_get_input(job_get_event(j));
	bool found = false;
	size_t n;
	char *s;
	while ((s = evbuffer_readln(in, &n, EVBUFFER_EOL_LF)) != nullptr) {
		line->assign(s, n);
		free(s);
		found = true;
	}
	return found;
}

void
format_job_update(job *j)
{
	auto *fj = static_cast<format_job *>(job_get_data(j));
	std::string line;
	if (!format_job_last_line(j, &line))
		return;

	fj->updated = true;
	fj->out = std::move(line);
	log_debug("%s: %p %s: %s", __func__, fj, fj->cmd.c_str(),
	    fj->out.c_str());

	time_t t = format_job_clock();
	if (fj->status && fj->last != t) {
		if (fj->c != nullptr)
			server_status_client(fj->c);
		fj->last = t;
	}
}

void
format_job_complete(job *j)
{
	auto *fj = static_cast<format_job *>(job_get_data(j));
	fj->running = nullptr;

	evbuffer *in = bufferevent_get_input(job_get_event(j));
	std::string text;
	size_t n;
	char *s = evbuffer_readln(in, &n, EVBUFFER_EOL_LF);
	if (s != nullptr) {
		text.assign(s, n);
		free(s);
	} else {
		n = evbuffer_get_length(in);
		text.assign(n, '\0');
		evbuffer_remove(in, text.data(), n);
	}
	log_debug("%s: %p %s: %s", __func__, fj, fj->cmd.c_str(), text.c_str());

	if (!text.empty() || !fj->updated)
		fj->out = std::move(text);

	if (fj->status) {
		if (fj->c != nullptr)
			server_status_client(fj->c);
		fj->status = false;
	}
}

void
format_job_tidy(format_job_set *set, bool force)
{
	time_t now = format_job_clock();
	for (auto it = set->begin(); it != set->end();) {
		format_job *fj = it->second.get();
		if (!force && (fj->last > now || now - fj->last < 3600)) {
			++it;
			continue;
		}
		log_debug("%s: %s", __func__, fj->cmd.c_str());
		it = set->erase(it);
	}
}

void
format_job_timer(int, short, void *)
{
	format_job_tidy(&format_jobs, false);
	for (auto &[c, set] : format_client_jobs)
		format_job_tidy(&set, false);

	timeval tv = { 60, 0 };
	evtimer_add(format_job_event, &tv);
}

// Reads the mark at text[at] (see format_job_mark): its number (from 1) and
// whether it is a word; 0 when the text there is not a mark of one of the
// count values. *end is the mark's last character.
size_t
format_job_read_mark(std::string_view text, size_t at, size_t count,
    bool *word, size_t *end)
{
	size_t close = text.find(FORMAT_JOB_MARK, at + 1);
	if (close == text.npos)
		return 0;
	std::string_view inside = text.substr(at + 1, close - at - 1);
	*word = !inside.empty() && inside.back() == 'q';
	if (*word)
		inside.remove_suffix(1);
	if (inside.empty() || inside.size() > 9)
		return 0;
	size_t n = 0;
	for (char ch : inside) {
		if (ch < '0' || ch > '9')
			return 0;
		n = n * 10 + (ch - '0');
	}
	if (n == 0 || n > count)
		return 0;
	*end = close;
	return n;
}

// The command the shell runs: every mark in text becomes a reference to
// the variable holding its value, written for where it stands. Unquoted,
// the value is split into words (one word for "q"); inside double quotes it
// arrives as it is; inside single quotes, they are closed around it. Where
// it stands is found by following the quotes and backslashes of the text
// (not into "$(...)"): a wrong guess only misplaces the value as text, it
// can never run it.
std::string
format_job_command(std::string_view text, size_t count)
{
	enum class quoting { none, single, twice } state = quoting::none;
	std::string out;
	out.reserve(text.size());
	for (size_t i = 0; i < text.size(); i++) {
		char ch = text[i];
		bool word;
		size_t end, n = 0;
		if (ch == FORMAT_JOB_MARK)
			n = format_job_read_mark(text, i, count, &word, &end);
		if (n != 0) {
			std::string ref = xstrformat("${FERL_FORMAT_%zu}", n);
			if (state == quoting::single)
				out += "'\"" + ref + "\"'";
			else if (state == quoting::none && word)
				out += "\"" + ref + "\"";
			else
				out += ref;
			i = end;
			continue;
		}

		out += ch;
		bool escapes = ch == '\\' && state != quoting::single &&
		    i + 1 < text.size() && text[i + 1] != FORMAT_JOB_MARK;
		if (escapes)
			out += text[++i];
		else if (ch == '\'' && state != quoting::twice)
			state = state == quoting::none ? quoting::single :
			    quoting::none;
		else if (ch == '"' && state != quoting::single)
			state = state == quoting::none ? quoting::twice :
			    quoting::none;
	}
	return out;
}

// The text of a shell command made from fmt, and the values its marks refer
// to, in order.
std::string
format_job_expand(format_tree *ft, std::string_view fmt, bool time,
    std::vector<std::string> *values)
{
	format_job_values jv;
	format_job_values *outer = ft->job_values;
	ft->job_values = &jv;
	std::string text = format_expand1(ft, fmt, time);
	ft->job_values = outer;
	*values = std::move(jv.values);
	return format_job_command(text, values->size());
}

void
format_job_environ(environment *env, const std::vector<std::string> &values)
{
	for (size_t i = 0; i < values.size(); i++) {
		environ_set(env, xstrformat("FERL_FORMAT_%zu", i + 1), "%s",
		    values[i].c_str());
	}
}

} // namespace

std::string
format_job_mark(format_job_values *jv, std::string value, bool word)
{
	jv->values.push_back(std::move(value));
	return xstrformat("%c%zu%s%c", FORMAT_JOB_MARK, jv->values.size(),
	    word ? "q" : "", FORMAT_JOB_MARK);
}

void
format_job_timer_start()
{
	if (format_job_event != nullptr || proc_event_base() == nullptr)
		return;
	format_job_event = evtimer_new(proc_event_base(), format_job_timer,
	    nullptr);
	if (format_job_event == nullptr)
		fatalx("out of memory");
	format_job_timer(-1, 0, nullptr);
}

std::string
format_job_get(format_tree *ft, std::string_view cmd)
{
	format_job_set *set = ft->client != nullptr ?
	    &format_client_jobs[ft->client] : &format_jobs;

	auto key = std::make_pair(ft->tag, cmd);
	auto it = set->find(key);
	if (it == set->end()) {
		auto fj = std::make_unique<format_job>();
		fj->c = ft->client;
		fj->tag = ft->tag;
		fj->cmd = cmd;
		fj->out = xstrformat("<'%s' not ready>", fj->cmd.c_str());
		it = set->emplace(std::make_pair(ft->tag, std::string(cmd)),
		    std::move(fj)).first;
	}
	format_job *fj = it->second.get();

	std::vector<std::string> values;
	std::string expanded = format_job_expand(ft, cmd, false, &values);

	// New values run the command again, as a new command does.
	bool force;
	if (!fj->expanded.has_value() || *fj->expanded != expanded ||
	    fj->values != values) {
		fj->expanded = expanded;
		fj->values = std::move(values);
		force = true;
	} else
		force = (ft->flags & FORMAT_FORCE) != 0;

	time_t t = format_job_clock();
	if (force && fj->running != nullptr) {
		job_free(fj->running);
		fj->running = nullptr;
	}
	if (force || (fj->running == nullptr && fj->last != t)) {
		environment *env = environ_create();
		format_job_environ(env, fj->values);
		fj->running = job_run(expanded.c_str(), nullptr,
		    server_client_get_cwd(fj->c, nullptr), format_job_update,
		    format_job_complete, nullptr, fj, JOB_NOWAIT, env);
		environ_free(env);
		if (fj->running == nullptr) {
			fj->out = xstrformat("<'%s' didn't start>",
			    fj->cmd.c_str());
		}
		fj->last = t;
		fj->updated = false;
	}

	if (ft->flags & FORMAT_STATUS)
		fj->status = true;

	// What a command prints is shown as text: its variables and styles
	// still expand, but it can never start another command.
	int flags = ft->flags;
	ft->flags |= FORMAT_NOJOBS;
	std::string out = format_expand1(ft, fj->out, false);
	ft->flags = flags;
	return out;
}

void
format_lost_client(client *c)
{
	auto it = format_client_jobs.find(c);
	if (it == format_client_jobs.end())
		return;
	format_job_tidy(&it->second, true);
	format_client_jobs.erase(it);
}

void
format_job_set_clock(time_t (*clock)())
{
	format_job_clock = clock != nullptr ? clock : format_job_clock_default;
}

std::string
format_expand_shell(format_tree *ft, std::string_view fmt, bool time,
    environment *env)
{
	std::vector<std::string> values;
	std::string command = format_job_expand(ft, fmt, time, &values);
	format_job_environ(env, values);
	return command;
}
