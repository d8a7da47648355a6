// The older build's option helpers: the size of an array option, and the
// style sync between its colour and attribute options (names holding "-fg",
// "-bg" or "-attr", whose table row names the style option they feed) and
// their style options.
#pragma once

#include "server/options.h"

#include <sys/types.h>

// 0 with *size the number of items of an array option, or -1 for an option
// without a table row or that is not an array.
int options_array_size(options_entry *o, u_int *size);

// After colour or attribute option o was set in oo: the style option its row
// names (made in oo with the style "default" when oo does not hold it) takes
// its background, foreground or attributes.
void options_style_update_new(options *oo, options_entry *o);
// After style option o was set in oo: the options "<prefix>-bg", "-fg" and
// "-attr" that oo holds, prefix being its name up to the last "-", take the
// style's background, foreground and attributes.
void options_style_update_old(options *oo, options_entry *o);
