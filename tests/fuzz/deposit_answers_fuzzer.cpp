// Feeds arbitrary answers to the readers of a deposit's gateway answers: the start
// answer's page address and reference, the status answer's ending, and the input
// read as a navigated address for the page's markers.

#include <QString>
#include <cstdint>
#include <string_view>

#include "core/errors/exceptions.h"
#include "core/json/wire_reader.h"
#include "features/forex/presentation/utils/deposit_gateway_answers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  (void)qv::paymentMarkerStatus(QString::fromUtf8(body.data(), qsizetype(body.size())));
  qv::Json answer;
  try {
    answer = wire::readJson(body, wire::kMaxRestBodyBytes);
  } catch (const qv::FormatException&) {
    return 0;  // refused before any reader saw it
  }
  if (answer.is_discarded()) return 0;
  (void)qv::extractPaymentUrl(answer);
  (void)qv::extractReference(answer, QStringLiteral("epayme"), 1'700'000'000'000LL);
  (void)qv::paymentStatusOutcome(answer);
  return 0;
}
