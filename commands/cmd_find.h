// Target resolution: what kind of object a command's -t or -s names, and
// the flags that steer how a target string is resolved. Command entries
// carry these; the resolution itself belongs to this module too.
#pragma once

enum cmd_find_type {
	CMD_FIND_PANE = 0,
	CMD_FIND_WINDOW = 1,
	CMD_FIND_SESSION = 2,
};

constexpr int CMD_FIND_PREFER_UNATTACHED = 0x1;
constexpr int CMD_FIND_QUIET = 0x2;
constexpr int CMD_FIND_WINDOW_INDEX = 0x4;
constexpr int CMD_FIND_DEFAULT_MARKED = 0x8;
constexpr int CMD_FIND_EXACT_SESSION = 0x10;
constexpr int CMD_FIND_EXACT_WINDOW = 0x20;
constexpr int CMD_FIND_CANFAIL = 0x40;
