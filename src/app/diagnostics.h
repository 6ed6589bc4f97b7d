#pragma once

namespace qv {

// The client writes no console or log output: every diagnostic line is dropped,
// unless QV_DIAGNOSTICS=1 is set in the environment for a developer's run.
void installDiagnosticsSink();

}  // namespace qv
