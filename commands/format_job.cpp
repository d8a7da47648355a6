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
#include "commands/format.h"
#include "commands/format_internal.h"

#include "server/job.h"
#include "server/log.h"
#include "server/proc.h"
#include "server/server_client.h"
#include "server/server_fn.h"
#include "server/xmalloc.h"

#include <map>
#include <memory>
#include <utility>

namespace {

struct format_job {
	client *c = nullptr;
	uint32_t tag = 0;
	std::string cmd;
	std::optional<std::string> expanded;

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

} // namespace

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

	std::string expanded = format_expand1(ft, cmd, false);
	bool force;
	if (!fj->expanded.has_value() || *fj->expanded != expanded) {
		fj->expanded = expanded;
		force = true;
	} else
		force = (ft->flags & FORMAT_FORCE) != 0;

	time_t t = format_job_clock();
	if (force && fj->running != nullptr) {
		job_free(fj->running);
		fj->running = nullptr;
	}
	if (force || (fj->running == nullptr && fj->last != t)) {
		fj->running = job_run(expanded.c_str(), nullptr,
		    server_client_get_cwd(fj->c, nullptr), format_job_update,
		    format_job_complete, nullptr, fj, JOB_NOWAIT);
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
