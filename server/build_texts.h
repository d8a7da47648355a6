// The user-visible texts, names and default formats in which the two builds
// of ferl differ. Code shared by both builds reads them from `build_text`,
// which each build defines once with its own values (the current build in
// server/build_texts_current.cpp, the older one in older/build_texts.cpp).
//
// Keep one field per text; group fields by the subsystem that reads them so
// that pieces added side by side do not collide.
#pragma once

struct build_texts {
	// Client process.
	const char *exit_lost_server;	// why a client ends when its server goes

	// Standard streams and buffers.

	// Status line, pane borders and the pane numbers.

	// Terminal engine, sessions and options.

	// Tables: options, capabilities and commands.

	// Messages, names and default formats.
};

extern const build_texts build_text;
