// What option changes need from pieces that land later: alerts. Each
// function is one narrow call that becomes the real one when its piece
// lands; until then there is nothing for it to bring up to date.
#pragma once

// Every window's silence timer starts again (monitor-silence).
void options_changes_seam_alerts_reset_all();
