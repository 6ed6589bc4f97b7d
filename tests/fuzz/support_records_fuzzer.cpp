// Feeds arbitrary text to the ticket socket's frame decoder and, when it is JSON,
// to the ticket, message and person readers and to the readers of the support
// answers. Records that read are written back and read again, and a second round
// trip must give exactly the JSON of the first.

#include <QDateTime>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "features/support/data/datasources/support_answers.h"
#include "features/support/data/datasources/support_ticket_frame.h"
#include "features/support/data/models/support_message_model.h"
#include "features/support/data/models/support_ticket_model.h"
#include "fuzz_refusals.h"

namespace {

template <class Model>
void supportRoundTrip(const Model& model) {
  const qv::Json first = model.toJson();
  const qv::Json second = Model::fromJson(first).toJson();
  if (Model::fromJson(second).toJson() != second) std::abort();
}

// Strict readers refuse what does not fit; refusing is the expected outcome.
template <class Model>
void supportReadAs(const qv::Json& json) {
  qv::fuzz::runOrRefused([&] { supportRoundTrip(Model::fromJson(json)); });
}

void supportReadAnswers(const qv::Json& json) {
  qv::fuzz::runOrRefused([&] {
    for (const auto& ticket : qv::SupportAnswers::ticketList(json)) supportRoundTrip(ticket);
  });
  qv::fuzz::runOrRefused([&] { supportRoundTrip(qv::SupportAnswers::repliedTicket(json)); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC);
  if (const auto update = qv::decodeSupportTicketFrame(QString::fromUtf8(text.data(), qsizetype(text.size())), now)) {
    supportRoundTrip(update->ticket);
  }
  const qv::Json json = qv::json::parse(text);
  if (json.is_discarded()) return 0;
  supportReadAs<qv::SupportTicketModel>(json);
  supportReadAs<qv::SupportMessageModel>(json);
  supportReadAs<qv::support::UserModel>(json);
  supportReadAnswers(json);
  return 0;
}
