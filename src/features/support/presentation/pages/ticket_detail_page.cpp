/*
 * Shows one ticket's message thread and lets the user reply until the ticket is closed. The
 * constructor builds three stacked views, for loading, error and thread, then asks the
 * TicketDetailBloc to load the ticket. From there each state change runs render(), which refills
 * the thread and sets the reply controls. sendReply() only adds an event, and whether the reply is
 * in progress or failed is read back from the loaded state.
 */
#include "features/support/presentation/pages/ticket_detail_page.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/theme/app_fonts.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/loading_widget.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/themed_label.h"
#include "features/support/presentation/widgets/chat_message_list.h"
#include "features/support/presentation/widgets/chat_text_box.h"
#include "features/support/presentation/widgets/support_icons.h"
#include "features/support/presentation/widgets/ticket_header.h"

namespace qv {

namespace {

const QColor kThreadErrorRed(0xF4, 0x43, 0x36);
const QColor kReplyBarColor(0x16, 0x1D, 0x26);

}  // namespace

TicketDetailPage::TicketDetailPage(QString ticketId, std::shared_ptr<TicketDetailBloc> bloc, const Clock& clock,
                                   QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)), clock_(clock) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  views_ = new QStackedWidget(this);
  column->addWidget(views_);

  loading_ = new LoadingWidget;
  views_->addWidget(loading_);
  // Starts empty, since render() supplies the text. The style function ignores the theme, so the
  // red is the same in each one.
  error_ = new ThemedLabel({}, [](const auto&) { return AppFonts::bodyMedium(kThreadErrorRed); });
  error_->setAlignment(Qt::AlignCenter);
  error_->setWordWrap(true);
  views_->addWidget(error_);
  buildThreadView();

  // buildThreadView() must have run by now, because render() uses the header, the thread and the
  // reply widgets it creates.
  connect(bloc_.get(), &StateHolderBase::changed, this, &TicketDetailPage::render);
  bloc_->add(LoadTicketRequested{std::move(ticketId)});
  // Shows the holder's current state right away instead of waiting for its first change.
  render();
}

// Puts both the reply bar and the closed notice at the bottom of the column. render() shows
// exactly one of them, depending on the ticket's status.
void TicketDetailPage::buildThreadView() {
  threadView_ = new QWidget;
  auto* column = new QVBoxLayout(threadView_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  header_ = new TicketHeader(
      {}, [this] { PageStack::popFrom(this); }, threadView_);
  column->addWidget(header_);
  thread_ = new ChatMessageList(clock_, threadView_);
  column->addWidget(thread_, 1);

  replyBar_ = new QWidget(threadView_);
  replyBar_->setObjectName(QStringLiteral("ticket_reply_bar"));
  // A plain QWidget paints no background by default. This flag makes Qt fill it with the palette's
  // Window colour, which is set just below.
  replyBar_->setAutoFillBackground(true);
  QPalette bar = replyBar_->palette();
  bar.setColor(QPalette::Window, kReplyBarColor);
  replyBar_->setPalette(bar);
  auto* row = new QHBoxLayout(replyBar_);
  row->setContentsMargins(16, 10, 16, 10);
  row->setSpacing(10);
  replyBox_ = new ChatTextBox(QStringLiteral("Type your reply..."), false, replyBar_);
  // The bar is dark in both themes, so the box does not follow the theme's fields.
  replyBox_->setStyleSheet(
      QStringLiteral("QPlainTextEdit { background: #222B36; color: white; border: 1px solid "
                     "rgba(255,255,255,0.12); border-radius: 12px; padding: 4px 8px; }"));
  // The style sheet above sets the text colour, and the placeholder gets its own translucent white
  // through the palette.
  QPalette box = replyBox_->palette();
  box.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 120));
  replyBox_->setPalette(box);
  replyBox_->setFont(AppFonts::bodyMedium(Qt::white).font());
  // Submitting from the box and clicking the send button both end in sendReply(), so trimming and
  // the blank check apply to either.
  connect(replyBox_, &ChatTextBox::submitted, this, &TicketDetailPage::sendReply);
  row->addWidget(replyBox_, 1);

  send_ = new QPushButton(replyBar_);
  send_->setObjectName(QStringLiteral("ticket_send"));
  send_->setAccessibleName(QStringLiteral("Send"));
  send_->setProperty("variant", "filled");
  send_->setFixedSize(44, 44);
  // The icon and the spinner are children of the button at the same spot, centred by (44 - 20) / 2
  // = 12. render() shows one of them at a time.
  sendIcon_ = new SupportIconView(
      QStringLiteral("send"), 20, [](const auto&) { return QColor(Qt::white); }, send_);
  sendIcon_->move(12, 12);
  sendSpinner_ = new CircularProgressIndicator(20, 2, send_);
  sendSpinner_->setColor(QColor(Qt::white));
  sendSpinner_->move(12, 12);
  sendSpinner_->hide();
  connect(send_, &QPushButton::clicked, this, &TicketDetailPage::sendReply);
  // Bottom alignment keeps the button level with the lower edge of the box when the box is the
  // taller of the two.
  row->addWidget(send_, 0, Qt::AlignBottom);
  column->addWidget(replyBar_);

  closedNotice_ = new ThemedLabel(
      kClosedNotice, [](const auto&) { return AppFonts::bodyMedium(QColor(255, 255, 255, 140)); }, threadView_);
  closedNotice_->setAlignment(Qt::AlignCenter);
  closedNotice_->setContentsMargins(16, 16, 16, 16);
  closedNotice_->setWordWrap(true);
  column->addWidget(closedNotice_);
  views_->addWidget(threadView_);
}

QWidget* TicketDetailPage::currentView() const {
  return views_->currentWidget();
}

void TicketDetailPage::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), kBackground);
}

void TicketDetailPage::render() {
  const TicketDetailState& state = bloc_->state();
  // An error state replaces the whole page, header included. An error inside a loaded state is
  // handled at the end and leaves the thread visible.
  if (const auto* error = std::get_if<TicketDetailError>(&state)) {
    error_->setText(error->message);
    views_->setCurrentWidget(error_);
    return;
  }
  const auto* loaded = std::get_if<TicketDetailLoaded>(&state);
  // Any state that is neither an error nor loaded counts as loading.
  if (loaded == nullptr) {
    views_->setCurrentWidget(loading_);
    return;
  }
  header_->setTicket(loaded->ticket);
  QList<ChatBubbleEntry> entries;
  // The last flag is always false here, whereas the live chat page sets it for messages from the
  // user "system".
  for (const SupportMessageEntity& m : loaded->ticket.messages) entries.append({m, m.isFromAgent(), false});
  thread_->setMessages(entries);
  // Only the closed status takes the reply bar away; every other status leaves it in place.
  const bool closed = loaded->ticket.status == TicketStatus::closed;
  replyBar_->setVisible(!closed);
  closedNotice_->setVisible(closed);
  // While a reply is being sent, the button is disabled and the spinner takes the icon's place.
  send_->setEnabled(!loaded->isSending);
  sendIcon_->setVisible(!loaded->isSending);
  sendSpinner_->setVisible(loaded->isSending);
  views_->setCurrentWidget(threadView_);
  // Every announced state with an error is reported; equal states are never announced twice.
  if (loaded->error) {
    SnackBarHost::of(this)->show({.message = *loaded->error, .background = kThreadErrorRed, .textColor = Qt::white});
  }
}

// A reply of " ok " is sent as "ok". Blank text returns before anything is sent or cleared.
void TicketDetailPage::sendReply() {
  const QString text = replyBox_->text().trimmed();
  if (text.isEmpty()) return;
  bloc_->add(SendReplyRequested{text});
  // The box empties as soon as the event is added, without waiting for the reply to be accepted.
  replyBox_->clear();
  thread_->scrollToEnd(false);
}

}  // namespace qv
