#pragma once
// A display that goes away ends the program at once.

namespace zeb {

// From here on, when the X display is lost (the toolkit's connection or SDL's
// own one reports it), the program says so on its standard error and ends
// with status 1 at once. The toolkit would call exit(), whose teardown talks
// to the dead display again and runs the main window's objects' destructors
// under the still running window and link threads. Call once, right after
// the application object is made.
void EndAtOnceOnLostDisplay();

}  // namespace zeb
