// The environment that set-environment and show-environment work on: the
// global one with -g, else the target session's.
#pragma once

struct args;
struct cmdq_item;
struct environment;

// Null after reporting "no such session: %s" (with the -t text) or "no
// current session".
environment *cmd_environment_choose(cmdq_item *item, const args *a);
