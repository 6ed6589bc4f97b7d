#pragma once
// One live chat: the header, the conversation (or the loading, error, ended and
// empty views) and, while a session is shown, the input row. The page owns its
// state holder; opened without a session id it gets or creates the user's chat.

#include <QWidget>
#include <memory>
#include <optional>

#include "core/time/clock.h"
#include "features/support/presentation/bloc/live_chat_bloc.h"

class QPushButton;
class QStackedWidget;

namespace qv {

class ChatHeader;
class ChatInputField;
class ChatMessageList;
class LoadingWidget;
class ThemedLabel;
class WaitingIndicator;

class LiveChatPage : public QWidget {
  Q_OBJECT
 public:
  // `appName` names the support desk in the header ("<app> Support").
  LiveChatPage(std::optional<QString> sessionId, std::shared_ptr<LiveChatBloc> bloc, QString appName,
               const Clock& clock = Clock::system(), QWidget* parent = nullptr);

  LiveChatBloc& bloc() const { return *bloc_; }
  ChatHeader* header() const { return header_; }
  QWidget* currentBody() const;
  LoadingWidget* loadingView() const { return loading_; }
  QWidget* errorView() const { return errorView_; }
  ThemedLabel* errorMessage() const { return errorMessage_; }
  QPushButton* retryButton() const { return retry_; }
  QWidget* endedView() const { return endedView_; }
  QPushButton* closeButton() const { return close_; }
  QWidget* sessionView() const { return sessionView_; }
  WaitingIndicator* waitingCard() const { return waiting_; }
  ChatMessageList* messageList() const { return list_; }
  QWidget* emptyView() const { return emptyView_; }
  ThemedLabel* emptyHeading() const { return emptyHeading_; }
  ChatInputField* input() const { return input_; }

  // The trimmed input goes out, the input clears and the list scrolls to the end;
  // blank input does nothing.
  void sendMessage();
  // Asks the backend to end the session and closes the page at once.
  void endChat();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QWidget* buildErrorView();
  QWidget* buildEndedView();
  QWidget* buildSessionView();
  void render();

  std::shared_ptr<LiveChatBloc> bloc_;
  const Clock& clock_;
  ChatHeader* header_;
  QStackedWidget* body_;
  QWidget* nothing_;
  LoadingWidget* loading_;
  QWidget* errorView_;
  ThemedLabel* errorMessage_ = nullptr;
  QPushButton* retry_ = nullptr;
  QWidget* endedView_;
  QPushButton* close_ = nullptr;
  QWidget* sessionView_;
  WaitingIndicator* waiting_ = nullptr;
  QStackedWidget* conversation_ = nullptr;
  ChatMessageList* list_ = nullptr;
  QWidget* emptyView_ = nullptr;
  ThemedLabel* emptyHeading_ = nullptr;
  ThemedLabel* emptyLine_ = nullptr;
  ChatInputField* input_;
};

}  // namespace qv
