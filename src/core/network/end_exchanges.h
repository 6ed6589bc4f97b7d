#pragma once
// The program's exit: a caller waiting for an HTTP answer holds its connection
// object (QNetworkAccessManager), and with it the connection's network thread. A
// caller is resumed through the event loop, so one still waiting when the
// application object goes is never resumed, and the connection and its thread
// outlive the application, torn down while the process's globals are.

namespace qv::http {

// Ends every exchange under way, on every connection object: each one's caller
// resumes now, inside this call, with Failure::cancelled, and lets go of what it
// held. Exchanges asked for from then on (a caller's next step, a queued request
// given its turn) end the same way at once, unsent, until reopenExchanges(). Run
// it while the application object still lives. Gives how many it ended.
int closeExchanges();
// Lets exchanges run again (tests that carry on after a stop).
void reopenExchanges();

}  // namespace qv::http
