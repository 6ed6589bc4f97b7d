#pragma once
// The per-ticket socket: the backend pushes ticket updates and new messages of the
// tickets a page watches. It only receives; replies go over REST.

#include <QObject>
#include <QString>

#include "features/support/data/datasources/support_ticket_frame.h"

namespace qv {

// The updates of one watched ticket, in arrival order.
class SupportTicketStream : public QObject {
  Q_OBJECT
 public:
  explicit SupportTicketStream(QString ticketId, QObject* parent = nullptr)
      : QObject(parent), ticketId_(std::move(ticketId)) {}
  const QString& ticketId() const { return ticketId_; }

 signals:
  void updated(const qv::SupportTicketUpdate& update);
  // The data source is going away: nothing more comes, and the stream is deleted with it.
  void ended();

 private:
  QString ticketId_;
};

class SupportWebSocketDataSource : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;
  ~SupportWebSocketDataSource() override = default;

  // The stream of that ticket, owned by this data source; every call with the same
  // id gives the same stream. A new id is subscribed on the connection, which is
  // opened when there is none.
  virtual SupportTicketStream* watchTicket(const QString& ticketId) = 0;
};

}  // namespace qv

Q_DECLARE_METATYPE(qv::SupportTicketUpdate)
