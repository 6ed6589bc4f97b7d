#pragma once
// One ticket's thread: the header, the messages and the reply box (or the closed
// notice), on a fixed dark background in both themes. The page owns its thread
// state holder, and with it the ticket's live updates.

#include <QWidget>
#include <memory>

#include "core/time/clock.h"
#include "features/support/presentation/bloc/ticket_detail_bloc.h"

class QPushButton;
class QStackedWidget;

namespace qv {

class ChatMessageList;
class ChatTextBox;
class CircularProgressIndicator;
class LoadingWidget;
class ThemedLabel;
class TicketHeader;

class TicketDetailPage : public QWidget {
  Q_OBJECT
 public:
  static inline const QColor kBackground = QColor(0x0F, 0x14, 0x19);
  static inline const QString kClosedNotice = QStringLiteral("Ticket is closed. You cannot reply to this ticket.");

  // Starts loading `ticketId` at once.
  TicketDetailPage(QString ticketId, std::shared_ptr<TicketDetailBloc> bloc, const Clock& clock = Clock::system(),
                   QWidget* parent = nullptr);

  TicketDetailBloc& bloc() const { return *bloc_; }
  QWidget* currentView() const;
  LoadingWidget* loadingView() const { return loading_; }
  ThemedLabel* errorLabel() const { return error_; }
  TicketHeader* header() const { return header_; }
  ChatMessageList* thread() const { return thread_; }
  ChatTextBox* replyBox() const { return replyBox_; }
  QPushButton* sendButton() const { return send_; }
  CircularProgressIndicator* sendSpinner() const { return sendSpinner_; }
  QWidget* replyBar() const { return replyBar_; }
  ThemedLabel* closedNotice() const { return closedNotice_; }

  // The trimmed reply goes out and the box empties; blank text does nothing.
  void sendReply();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void buildThreadView();
  void render();

  std::shared_ptr<TicketDetailBloc> bloc_;
  const Clock& clock_;
  QStackedWidget* views_;
  LoadingWidget* loading_;
  ThemedLabel* error_;
  QWidget* threadView_ = nullptr;
  TicketHeader* header_ = nullptr;
  ChatMessageList* thread_ = nullptr;
  QWidget* replyBar_ = nullptr;
  ChatTextBox* replyBox_ = nullptr;
  QPushButton* send_ = nullptr;
  CircularProgressIndicator* sendSpinner_ = nullptr;
  QWidget* sendIcon_ = nullptr;
  ThemedLabel* closedNotice_ = nullptr;
};

}  // namespace qv
