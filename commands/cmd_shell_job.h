// The shell command of run-shell and if-shell: expanded as a format for the
// command's target and run as a job in the target session's environment.
//
// As in "#()", text that pane programs control never becomes command text:
// it reaches the shell as variables of the job's environment.
#pragma once

#include "server/job.h"

#include <string>

struct cmdq_item;

// Starts fmt as a job for item, with the callbacks and data (the job owns
// data from then on, through freecb). *command is the text the shell runs.
// Null, reported as "failed to run command: %s", when it cannot start; data
// is then still the caller's.
job *cmd_shell_job_run(cmdq_item *item, const char *fmt,
    job_complete_cb completecb, job_free_cb freecb, void *data,
    std::string *command);
