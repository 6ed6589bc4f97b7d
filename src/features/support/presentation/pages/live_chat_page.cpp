/*
 * Shows one live chat by mirroring the state of a LiveChatBloc in a stack of prebuilt views. The
 * constructor builds the views, connects the holder's change signal to render(), then adds a
 * resume or an initialize event. User actions such as sending, retrying and ending go out as
 * events on the holder, and their outcome comes back through render(), which picks the visible
 * view. A session has a second, inner stack that swaps the message list for an empty notice.
 */
#include "features/support/presentation/pages/live_chat_page.h"

#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/theme/global_theme_extensions.h"
#include "core/widgets/loading_widget.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/qv_icon_view.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/themed_label.h"
#include "features/support/presentation/widgets/chat_header.h"
#include "features/support/presentation/widgets/chat_input_field.h"
#include "features/support/presentation/widgets/chat_message_list.h"
#include "features/support/presentation/widgets/chat_text_box.h"
#include "features/support/presentation/widgets/support_icons.h"
#include "features/support/presentation/widgets/waiting_indicator.h"

namespace qv {

namespace {

const QColor kLiveChatErrorRed(0xF4, 0x43, 0x36);

// A centred column: icon, heading, line, and an optional button.
QWidget* liveChatNotice(QWidget* icon, ThemedLabel** heading, ThemedLabel** line, QPushButton** button,
                        const QString& buttonText) {
  // `heading` and `line` are written through without a check, so callers must pass valid
  // addresses. A null `button` leaves the button out, as the empty chat does, and `buttonText` is
  // then unused.
  auto* view = new QWidget;
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(32, 32, 32, 32);
  column->setSpacing(12);
  // This stretch and the equal one at the end share the spare height, which keeps the group
  // vertically centred.
  column->addStretch(1);
  column->addWidget(icon, 0, Qt::AlignHCenter);
  *heading = new ThemedLabel({}, &GlobalThemeExtensions::h5);
  (*heading)->setAlignment(Qt::AlignCenter);
  column->addWidget(*heading);
  *line = new ThemedLabel({}, &GlobalThemeExtensions::bodyM);
  (*line)->setAlignment(Qt::AlignCenter);
  (*line)->setWordWrap(true);
  column->addWidget(*line);
  if (button != nullptr) {
    *button = new QPushButton(buttonText);
    (*button)->setProperty("variant", "filled");
    (*button)->setMinimumWidth(140);
    column->addSpacing(8);
    column->addWidget(*button, 0, Qt::AlignHCenter);
  }
  column->addStretch(1);
  return view;
}

// The empty chat's badge: a large rounded square with the agent glyph.
class LiveChatEmptyBadge : public QWidget {
 public:
  explicit LiveChatEmptyBadge(QWidget* parent = nullptr) : QWidget(parent) { setFixedSize(88, 88); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    paintSupportBadge(p, QRectF(rect()), 24, GlobalThemeExtensions(this).colors().primary,
                      QStringLiteral("support_agent"), 22);
  }
};

}  // namespace

// `clock` is kept by reference, so it must outlive the page. The holder is shared, so it can
// outlive the page.
LiveChatPage::LiveChatPage(std::optional<QString> sessionId, std::shared_ptr<LiveChatBloc> bloc, QString appName,
                           const Clock& clock, QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)), clock_(clock) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new ChatHeader(
      std::move(appName), [this] { PageStack::popFrom(this); }, [this] { endChat(); }, this);
  column->addWidget(header_);

  // A stacked widget shows the first widget it is given, so the blank one goes in first and stays
  // up until render() picks another.
  body_ = new QStackedWidget(this);
  body_->addWidget(nothing_ = new QWidget);
  body_->addWidget(loading_ = new LoadingWidget);
  body_->addWidget(errorView_ = buildErrorView());
  body_->addWidget(endedView_ = buildEndedView());
  body_->addWidget(sessionView_ = buildSessionView());
  column->addWidget(body_, 1);

  input_ = new ChatInputField([this] { sendMessage(); }, this);
  column->addWidget(input_);

  // Connect after all the views are built, because render() uses the header, the input row and the
  // labels made by the builders. Connecting before the first event also means that no change it
  // causes is missed.
  connect(bloc_.get(), &StateHolderBase::changed, this, &LiveChatPage::render);
  if (sessionId) {
    bloc_->add(ResumeLiveChatRequested{std::move(*sessionId)});
  } else {
    bloc_->add(InitializeLiveChatRequested{});
  }
  // Shows the state the holder already has, without waiting for its first change signal.
  render();
}

// Sets errorMessage_ and retry_ along the way. The message stays blank until render() copies the
// text of a LiveChatError into it.
QWidget* LiveChatPage::buildErrorView() {
  ThemedLabel* heading = nullptr;
  // The colour function ignores the theme, so the icon has the same red in each of them.
  auto* icon = new QvIconView(QStringLiteral("error_outline"), 64, [](const auto&) { return kLiveChatErrorRed; });
  QWidget* view = liveChatNotice(icon, &heading, &errorMessage_, &retry_, QStringLiteral("Retry"));
  heading->setText(QStringLiteral("Failed to connect to live chat"));
  errorMessage_->setStyleFn([](const GlobalThemeExtensions& t) { return AppFonts::bodyMedium(t.textSecondary()); });
  // Retrying always gets or creates the user's chat.
  connect(retry_, &QPushButton::clicked, this, [this] { bloc_->add(InitializeLiveChatRequested{}); });
  return view;
}

// Both texts are fixed, so the labels need no members. Close just pops the page and adds no event,
// since the session is already over when this view shows.
QWidget* LiveChatPage::buildEndedView() {
  ThemedLabel* heading = nullptr;
  ThemedLabel* line = nullptr;
  auto* icon = new QvIconView(QStringLiteral("check_circle"), 64, &GlobalThemeExtensions::priceUpColor);
  QWidget* view = liveChatNotice(icon, &heading, &line, &close_, QStringLiteral("Close"));
  heading->setText(QStringLiteral("Chat Ended"));
  line->setText(QStringLiteral("Thank you for contacting support"));
  connect(close_, &QPushButton::clicked, this, [this] { PageStack::popFrom(this); });
  return view;
}

// Stacks the waiting card above the conversation. The inner stack changes alone, so the card keeps
// its place whether the list or the empty notice is showing.
QWidget* LiveChatPage::buildSessionView() {
  auto* view = new QWidget;
  auto* column = new QVBoxLayout(view);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  waiting_ = new WaitingIndicator(view);
  column->addWidget(waiting_);
  conversation_ = new QStackedWidget(view);
  list_ = new ChatMessageList(clock_);
  conversation_->addWidget(list_);
  // The heading and line are kept as members because render() rewords them while the user waits
  // for an agent.
  emptyView_ = liveChatNotice(new LiveChatEmptyBadge, &emptyHeading_, &emptyLine_, nullptr, {});
  conversation_->addWidget(emptyView_);
  column->addWidget(conversation_, 1);
  return view;
}

// Reports the outer stack only: an active session without messages still gives sessionView_, not
// emptyView_.
QWidget* LiveChatPage::currentBody() const {
  return body_->currentWidget();
}

void LiveChatPage::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), GlobalThemeExtensions(this).background());
}

// Runs on each change and rebuilds what is shown from the whole state, so it can be called again
// at any time without depending on the state before.
void LiveChatPage::render() {
  const LiveChatState& state = bloc_->state();
  header_->setState(state);
  const auto* active = std::get_if<LiveChatSessionActive>(&state);
  input_->setVisible(active != nullptr);
  if (std::holds_alternative<LiveChatLoading>(state)) {
    body_->setCurrentWidget(loading_);
  } else if (const auto* error = std::get_if<LiveChatError>(&state)) {
    errorMessage_->setText(error->message);
    body_->setCurrentWidget(errorView_);
  } else if (std::holds_alternative<LiveChatEnded>(state)) {
    body_->setCurrentWidget(endedView_);
  } else if (active == nullptr) {
    // Any state that is not loading, error, ended or active leaves the body blank.
    body_->setCurrentWidget(nothing_);
  }
  if (active == nullptr) return;

  waiting_->setState(*active);
  QList<ChatBubbleEntry> entries;
  for (const SupportMessageEntity& m : active->messages) {
    // The two flags are independent: the first comes from the message type, the second from the
    // user id. A message of type "agent" from user "system" sets both.
    entries.append({m, m.type == QStringLiteral("agent"), m.userId == QStringLiteral("system")});
  }
  list_->setMessages(entries);
  const bool waiting = active->chatStatus() == kLiveChatWaiting;
  emptyHeading_->setText(waiting ? QStringLiteral("Connecting to an agent...")
                                 : QStringLiteral("Start your conversation"));
  emptyLine_->setText(waiting ? QStringLiteral("Please wait while we connect you with a support agent")
                              : QStringLiteral("Send a message to get started"));
  // The choice depends on the messages alone. A waiting chat that already has messages shows the
  // list, and `waiting` changes only the wording of the empty notice.
  conversation_->setCurrentWidget(active->messages.isEmpty() ? emptyView_ : static_cast<QWidget*>(list_));
  // Switched last, so the session view comes up with its contents already current.
  body_->setCurrentWidget(sessionView_);
  // Every announced state with an error is reported; equal states are never announced twice.
  if (active->error) {
    SnackBarHost::of(this)->show({.message = *active->error, .background = kLiveChatErrorRed, .textColor = Qt::white});
  }
}

// Input such as "  hi " is sent as "hi". Input of spaces alone returns early and stays in the box.
void LiveChatPage::sendMessage() {
  const QString text = input_->textBox()->text().trimmed();
  if (text.isEmpty()) return;
  bloc_->add(SendMessageRequested{text});
  // `text` is a separate string, so clearing the box cannot change what was sent. The box clears
  // without waiting for the send to succeed.
  input_->textBox()->clear();
  list_->scrollToEnd(true);
}

void LiveChatPage::endChat() {
  // The request leaves now; the holder lives on until it is answered.
  bloc_->add(EndChatRequested{});
  PageStack::popFrom(this);
}

}  // namespace qv
