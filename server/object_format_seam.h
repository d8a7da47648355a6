// What spawning needs from formats and automatic window names, until they
// land: each function stands in for one call and is replaced by it. Until
// then a format is used as it is written.
#pragma once

#include <string>

struct client;
struct cmdq_item;
struct session;
struct window;
struct window_pane;

// A format expanded for the item, its client and the session.
std::string object_seam_format_expand(cmdq_item *item, client *c,
    session *s, const char *fmt);
// The name for a new window (default_window_name).
std::string object_seam_default_window_name(window *w);
