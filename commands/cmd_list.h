// What the listing commands share: one printed line per object, a format
// expanded for that object.
#pragma once

#include <string_view>

struct client;
struct cmdq_item;
struct session;
struct window_pane;
struct winlink;

// Expands template for the objects (format_defaults) with "line" set to
// line, and prints it to the item.
void cmd_list_print_line(cmdq_item *item, std::string_view template_,
    unsigned line, client *c, session *s, winlink *wl, window_pane *wp);
