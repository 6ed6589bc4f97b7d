#include "app/diagnostics.h"

#include <QtGlobal>

namespace qv {

namespace {
void discard(QtMsgType, const QMessageLogContext&, const QString&) {}
}  // namespace

void installDiagnosticsSink() {
  if (qEnvironmentVariableIntValue("QV_DIAGNOSTICS") == 1) return;
  qInstallMessageHandler(discard);
}

}  // namespace qv
