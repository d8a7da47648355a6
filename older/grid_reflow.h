// The older build's reflow copy: runs of cells copied from one line to
// another, each extended cell with its own copy of its record.
#pragma once

#include "terminal/grid.h"

// Copies the n cell entries of line src from column py to line dst at
// column px, growing dst as needed. Each copied entry marked extended gets
// a new record at the end of dst's extended array, a copy of src's, so the
// two lines never share records and src is left untouched.
void grid_reflow_copy(grid_line *dst, u_int px, const grid_line *src,
    u_int py, u_int n);
