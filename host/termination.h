#pragma once

// The end a desktop session asks for (SIGTERM at log-out or from a service
// manager, SIGINT from a terminal) is a normal quit: the event loop ends,
// and what quitting saves (the preference store, the pending
// notifications, the held app-group writes) is written and the sockets are
// closed, as when the window is closed. The handler only writes to a pipe;
// the event loop reads it, says "host: ended by SIGTERM" on the standard
// output and quits with exit code 0 (main makes it 4, with a line on the
// standard error, when changes could not be saved). A second signal while quitting ends
// the process at once, as the signal's default would.
namespace Termination {
void install();
}
