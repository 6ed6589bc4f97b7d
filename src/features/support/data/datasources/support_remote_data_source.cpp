/*
 * Sends the support desk's REST requests and turns their answers into ticket models. Each method
 * builds its path, query or body, starts the request on the shared ApiClient and hands the running
 * task to one of two helper coroutines. supportCall awaits the response and passes its data to a
 * SupportAnswers reader; supportCallWithoutAnswer only waits for success. Request failures and
 * reading failures are converted separately, since their messages come from different places.
 */
#include "features/support/data/datasources/support_remote_data_source.h"

#include <QDateTime>

#include "core/errors/exception_text.h"
#include "core/errors/exceptions.h"
#include "core/network/api_client.h"
#include "core/network/path_segment.h"
#include "features/support/data/datasources/support_answers.h"

namespace qv {

namespace {

const QString kSupportTicketPath = QStringLiteral("/api/user/support/ticket");
const QString kSupportChatPath = QStringLiteral("/api/user/support/chat");

// A failed request: the HTTP client's exceptions already carry the message to show.
ServerException supportRequestFailure(std::exception_ptr error) {
  // Rethrowing is how the type behind an exception_ptr is recovered. The AppException handler
  // stands first so that its own message() is used rather than the general text form.
  try {
    std::rethrow_exception(error);
  } catch (const AppException& e) {
    return ServerException(e.message());
  } catch (const std::exception& e) {
    return ServerException(exceptionText(e));
  } catch (...) {
    return ServerException(QStringLiteral("Unknown error"));
  }
}

// An answer that does not read: the error's text form.
ServerException supportReadingFailure(std::exception_ptr error) {
  // There is no AppException case here, unlike in supportRequestFailure: a reader's
  // FormatException is shown through exceptionText.
  try {
    std::rethrow_exception(error);
  } catch (const std::exception& e) {
    return ServerException(exceptionText(e));
  } catch (...) {
    return ServerException(QStringLiteral("Unknown error"));
  }
}

// Reading one ticket and replying to it share this path; they differ only in GET or POST.
QString supportTicketPath(const QString& id) {
  return kSupportTicketPath + QLatin1Char('/') + pathSegment(id);
}

// The request, then the reading of its answer, each failure as a ServerException.
// The client is held by the coroutine, so a data source dropped meanwhile is harmless.
template <class Read>
QCoro::Task<std::invoke_result_t<Read, const Json&>> supportCall(std::shared_ptr<ApiClient> api,
                                                                 QCoro::Task<ApiResponse> request, Read read) {
  // Declared outside the first try block so that the request and the reading can have separate
  // handlers. With a single block, a malformed answer would be reported as a failed request.
  ApiResponse response;
  try {
    // The parameters are taken by value because they must live in the coroutine frame across this
    // suspension; references to the caller's temporaries would dangle once the caller returned.
    response = co_await std::move(request);
  } catch (...) {
    throw supportRequestFailure(std::current_exception());
  }
  try {
    // The reader runs inside the try block, so its exception is converted before it reaches
    // whoever awaits the task.
    co_return read(response.data);
  } catch (...) {
    throw supportReadingFailure(std::current_exception());
  }
}

// The response body is dropped unread, so whatever a successful request answers counts as success.
QCoro::Task<void> supportCallWithoutAnswer(std::shared_ptr<ApiClient> api, QCoro::Task<ApiResponse> request) {
  try {
    co_await std::move(request);
  } catch (...) {
    throw supportRequestFailure(std::current_exception());
  }
}

}  // namespace

QUrlQuery SupportRemoteDataSource::ticketListQuery(int page, const std::optional<QString>& search,
                                                   const std::optional<TicketStatus>& status,
                                                   const std::optional<TicketImportance>& importance) {
  QUrlQuery query;
  // Appends through addQueryValue, so the search text and the JSON filter get the same encoding as
  // the plain numbers.
  const auto add = [&query](const QString& key, const QString& value) { addQueryValue(query, key, value); };
  add(QStringLiteral("page"), QString::number(page));
  add(QStringLiteral("perPage"), QString::number(kTicketsPerPage));
  if (search && !search->isEmpty()) add(QStringLiteral("search"), *search);
  // Both criteria travel in one JSON object under a single key. Page 2 with status open and no
  // search gives page=2, perPage=20 and filter={"status":"OPEN"}; with neither criterion the key
  // is left out rather than sent as an empty object.
  if (status || importance) {
    Json filter = Json::object();
    if (status) filter["status"] = json::toStd(ticketStatusWireName(*status));
    if (importance) filter["importance"] = json::toStd(ticketImportanceWireName(*importance));
    add(QStringLiteral("filter"), json::toQString(filter.dump()));
  }
  return query;
}

SupportRemoteDataSourceImpl::SupportRemoteDataSourceImpl(std::shared_ptr<ApiClient> api) : api_(std::move(api)) {}

QCoro::Task<QList<SupportTicketModel>> SupportRemoteDataSourceImpl::getSupportTickets(
    int page, std::optional<QString> search, std::optional<TicketStatus> status,
    std::optional<TicketImportance> importance) {
  // Not a coroutine itself: the query is built from the parameters before the function returns,
  // and only the helper's task goes on. The copy of api_ passed along keeps the client alive until
  // the request settles.
  return supportCall(api_, api_->get(kSupportTicketPath, ticketListQuery(page, search, status, importance)),
                     &SupportAnswers::ticketList);
}

QCoro::Task<SupportTicketModel> SupportRemoteDataSourceImpl::getSupportTicketById(QString id) {
  return supportCall(api_, api_->get(supportTicketPath(id)), &SupportAnswers::ticket);
}

QCoro::Task<SupportTicketModel> SupportRemoteDataSourceImpl::createSupportTicket(CreateTicketParams params) {
  // Starts as an explicit array so that a ticket without tags sends [] and not null, which is what
  // a default Json would hold.
  Json tags = Json::array();
  for (const auto& tag : params.tags) tags.push_back(json::toStd(tag));
  const Json body{{"subject", json::toStd(params.subject)},
                  {"message", json::toStd(params.message)},
                  {"importance", json::toStd(ticketImportanceWireName(params.importance))},
                  {"tags", std::move(tags)}};
  return supportCall(api_, api_->post(kSupportTicketPath, body), &SupportAnswers::ticket);
}

QCoro::Task<SupportTicketModel> SupportRemoteDataSourceImpl::replyToTicket(ReplyTicketParams params) {
  // The ticket id goes into the path, not the body. The time is this device's clock in UTC at the
  // moment of the call, and the type is fixed because replies sent from here are the client's.
  const Json body{{"type", "client"},
                  {"time", json::isoUtc(QDateTime::currentDateTimeUtc())},
                  {"userId", json::toStd(params.userId)},
                  {"text", json::toStd(params.text)}};
  return supportCall(api_, api_->post(supportTicketPath(params.ticketId), body), &SupportAnswers::repliedTicket);
}

QCoro::Task<SupportTicketModel> SupportRemoteDataSourceImpl::getOrCreateLiveChat() {
  // The chat comes back in the ticket's own form, so it is read by the same reader as a single
  // ticket, with no "data" envelope.
  return supportCall(api_, api_->get(kSupportChatPath), &SupportAnswers::ticket);
}

QCoro::Task<void> SupportRemoteDataSourceImpl::sendLiveChatMessage(SendLiveChatMessageParams params) {
  const Json body{{"sessionId", json::toStd(params.sessionId)},
                  {"content", json::toStd(params.content)},
                  {"sender", json::toStd(params.sender)}};
  return supportCallWithoutAnswer(api_, api_->post(kSupportChatPath, body));
}

QCoro::Task<void> SupportRemoteDataSourceImpl::endLiveChat(QString sessionId) {
  // The session is named in the JSON argument, not in the path as a ticket id is.
  return supportCallWithoutAnswer(api_, api_->del(kSupportChatPath, Json{{"sessionId", json::toStd(sessionId)}}));
}

}  // namespace qv
