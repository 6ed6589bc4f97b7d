/*
 * Builds the ticket creation form and turns its entries into a creation request. The constructor
 * lays out the scrolling fields and the button bar, and only then listens to the state holder,
 * because the render methods write straight into the widgets the two builders create. The form
 * model keeps the priority, tags, field messages and submitting flag; the render methods copy them
 * into the widgets. submit() validates, raises the flag and adds the event, and onStateChanged()
 * takes the outcome: it closes the page on success or lowers the flag on failure.
 */
#include "features/support/presentation/pages/create_ticket_page.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>
#include <array>

#include "core/theme/app_breakpoints.h"
#include "core/theme/app_fonts.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/content_column.h"
#include "core/widgets/hairline_divider.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/themed_label.h"
#include "features/support/presentation/widgets/support_app_bar.h"
#include "features/support/presentation/widgets/support_chip_flow.h"
#include "features/support/presentation/widgets/support_icons.h"
#include "features/support/presentation/widgets/ticket_header.h"

namespace qv {

namespace {

const QColor kCreatedGreen(0x4C, 0xAF, 0x50);
const QColor kCreateFailedRed(0xF4, 0x43, 0x36);

// The order is shared: buildForm() fills the box from this array and onPriorityPicked() uses the
// row number as an index into it, so row 2 means high in both places.
constexpr std::array kPriorityChoices{TicketImportance::low, TicketImportance::medium, TicketImportance::high};

QString priorityGlyph(TicketImportance importance) {
  switch (importance) {
    case TicketImportance::low:
      return QStringLiteral("arrow_downward");
    case TicketImportance::medium:
      return QStringLiteral("remove");
    case TicketImportance::high:
      return QStringLiteral("arrow_upward");
  }
  return {};
}

QIcon priorityIcon(TicketImportance importance) {
  // 40 device pixels at ratio 2 make a 20 by 20 logical icon, the size buildForm() gives the box.
  // Painting below uses the logical coordinates.
  QPixmap pixmap(QSize(40, 40));
  pixmap.setDevicePixelRatio(2.0);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  paintSupportIcon(p, QRectF(0, 0, 20, 20), priorityGlyph(importance), ticketImportanceColor(importance));
  return QIcon(pixmap);
}

// A row of the open priority list, drawn here: the highlight spans the whole row,
// its icon included, and the label keeps its priority's colour under it (the
// style lit only the text's part and inked it in the list's text colour).
class PriorityRowDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem row = option;
    // Fills the copied option with the index's text, icon and font; the option passed in is const
    // and does not hold them yet.
    initStyleOption(&row, index);
    const GlobalThemeExtensions t(row.widget);
    // The view uses the same painter for other rows, so the font and pen set here must not leak
    // out.
    painter->save();
    if (row.state & QStyle::State_Selected) {
      QColor lit = t.colors().primary;
      lit.setAlphaF(0.12);
      painter->fillRect(row.rect, lit);
    }
    const QSize iconSize = row.decorationSize;
    // Centres the icon vertically. In a row 44 high starting at y 0 the centre is 21, so a 20 px
    // icon starts at 11.
    const QRect icon(QPoint(row.rect.left() + kInset, row.rect.center().y() - iconSize.height() / 2), iconSize);
    row.icon.paint(painter, icon);
    QFont font = row.font;
    font.setWeight(QFont::DemiBold);
    painter->setFont(font);
    // The colour buildForm() stored with the item; the pen stays the same whether or not the row
    // is selected.
    painter->setPen(index.data(Qt::ForegroundRole).value<QColor>());
    // The offset is relative to the row's left edge. With that edge at 100 the icon covers 106 to
    // 125, the offset is 125 + 10 - 100 = 35, and the label starts at 135.
    const QRect label = row.rect.adjusted(icon.right() + kGap - row.rect.left(), 0, -kInset, 0);
    painter->drawText(label, Qt::AlignVCenter | Qt::AlignLeft,
                      QFontMetrics(font).elidedText(row.text, Qt::ElideRight, label.width()));
    painter->restore();
  }

 private:
  static constexpr int kInset = 6;
  static constexpr int kGap = 10;
};

ThemedLabel* formSectionTitle(const QString& text) {
  auto* label = new ThemedLabel(
      text, [](const GlobalThemeExtensions& t) { return AppFonts::titleMedium(t.textPrimary()).withWeight(600); });
  label->setContentsMargins(0, 8, 0, 0);
  return label;
}

ThemedLabel* fieldErrorLabel() {
  auto* label =
      new ThemedLabel({}, [](const GlobalThemeExtensions& t) { return AppFonts::bodySmall(t.colors().error); });
  // Hidden until renderErrors() has a message for it, so a passing field leaves no gap.
  label->hide();
  return label;
}

// One entered tag with a small close mark that removes it.
class TicketTagChip : public QWidget {
 public:
  TicketTagChip(const QString& tag, std::function<void()> onRemove) {
    setObjectName(QStringLiteral("ticket_tag_chip"));
    setAccessibleName(tag);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 4, 6, 4);
    row->setSpacing(4);
    row->addWidget(
        new ThemedLabel(tag, [](const GlobalThemeExtensions& t) { return AppFonts::labelLarge(t.textPrimary()); }));
    auto* remove = new QToolButton(this);
    remove->setObjectName(QStringLiteral("ticket_tag_remove"));
    remove->setAccessibleName(QStringLiteral("Remove ") + tag);
    remove->setAutoRaise(true);
    remove->setFixedSize(20, 20);
    auto* mark = new SupportIconView(
        QStringLiteral("close"), 14, [](const GlobalThemeExtensions& t) { return t.textSecondary(); }, remove);
    // Centres the 14 px mark in the 20 px button: (20 - 14) / 2 = 3.
    mark->move(3, 3);
    connect(remove, &QToolButton::clicked, this, [onRemove = std::move(onRemove)] { onRemove(); });
    row->addWidget(remove);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const GlobalThemeExtensions t(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = t.colors().primary;
    fill.setAlphaF(0.12);
    p.setPen(QPen(t.borderColor(), 1));
    p.setBrush(fill);
    // The half-pixel inset puts the 1 px outline on pixel centres, which keeps it sharp and inside
    // the widget.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
  }
};

}  // namespace

CreateTicketPage::CreateTicketPage(std::shared_ptr<SupportTicketsBloc> bloc, QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)) {
  setObjectName(QStringLiteral("create_ticket_page"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto* bar = new BackAppBar(QStringLiteral("Create Support Ticket"), supportBarLook());
  back_ = bar->backButton();
  column->addWidget(bar);

  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(centredContentColumn(buildForm()));
  scroll->viewport()->setAutoFillBackground(false);
  column->addWidget(scroll, 1);
  // "Create Ticket" stays below the scrolling form, so tags or field messages
  // added above it never move it from under the pointer.
  column->addWidget(new HairlineDivider);
  column->addWidget(buildSubmitBar());

  // With the page as receiver, Qt drops this connection when the page is destroyed, even if the
  // shared state holder lives on.
  connect(bloc_.get(), &StateHolderBase::changed, this, &CreateTicketPage::onStateChanged);
  renderSubmitting();
}

QWidget* CreateTicketPage::buildForm() {
  auto* form = new QWidget;
  form->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(form);
  column->setContentsMargins(AppBreakpoints::pagePadding(this));
  column->setSpacing(8);

  column->addWidget(formSectionTitle(QStringLiteral("Subject")));
  subject_ = new QLineEdit;
  subject_->setObjectName(QStringLiteral("ticket_subject"));
  subject_->setPlaceholderText(QStringLiteral("Enter ticket subject"));
  // The one-line fields keep the style's height (padding and a whole line): a
  // lower minimum of their own lets a short window squeeze their text.
  column->addWidget(subject_);
  subjectError_ = fieldErrorLabel();
  column->addWidget(subjectError_);

  column->addWidget(formSectionTitle(QStringLiteral("Priority")));
  priority_ = new QComboBox;
  priority_->setObjectName(QStringLiteral("ticket_priority"));
  priority_->setMinimumHeight(44);
  priority_->setIconSize(QSize(20, 20));
  for (TicketImportance importance : kPriorityChoices) {
    priority_->addItem(priorityIcon(importance), ticketImportanceWireName(importance).toUpper());
    // PriorityRowDelegate reads this role for the label's colour.
    priority_->setItemData(priority_->count() - 1, ticketImportanceColor(importance), Qt::ForegroundRole);
  }
  priority_->setItemDelegate(new PriorityRowDelegate(priority_));
  connect(priority_, &QComboBox::currentIndexChanged, this, &CreateTicketPage::onPriorityPicked);
  // The box selected row 0 when its first item was added, before the signal was connected. This
  // call gives the closed box its starting colour and keeps the form in step with the row shown.
  onPriorityPicked(priority_->currentIndex());
  column->addWidget(priority_);

  column->addWidget(formSectionTitle(QStringLiteral("Tags")));
  auto* tagRow = new QHBoxLayout;
  tagRow->setSpacing(8);
  tagField_ = new QLineEdit;
  tagField_->setObjectName(QStringLiteral("ticket_tag"));
  tagField_->setPlaceholderText(QStringLiteral("Add a tag"));
  connect(tagField_, &QLineEdit::returnPressed, this, &CreateTicketPage::addTag);
  tagRow->addWidget(tagField_, 1);
  addTag_ = new QToolButton;
  addTag_->setObjectName(QStringLiteral("ticket_add_tag"));
  addTag_->setAccessibleName(QStringLiteral("Add tag"));
  addTag_->setToolTip(QStringLiteral("Add tag"));
  addTag_->setFixedSize(44, 44);
  auto* plus = new SupportIconView(
      QStringLiteral("add"), 22, [](const GlobalThemeExtensions& t) { return t.colors().primary; }, addTag_);
  // Centres the 22 px icon in the 44 px button: (44 - 22) / 2 = 11.
  plus->move(11, 11);
  connect(addTag_, &QToolButton::clicked, this, &CreateTicketPage::addTag);
  // Centred, so its fixed height does not cap the row below the field's.
  tagRow->addWidget(addTag_, 0, Qt::AlignVCenter);
  column->addLayout(tagRow);
  tagChips_ = new SupportChipFlow;
  // renderTags() shows the row once there is a tag; until then it takes no space in the column.
  tagChips_->hide();
  column->addWidget(tagChips_);

  column->addWidget(formSectionTitle(QStringLiteral("Message")));
  message_ = new QPlainTextEdit;
  message_->setObjectName(QStringLiteral("ticket_message"));
  message_->setPlaceholderText(QStringLiteral("Describe your issue in detail..."));
  // Tab leaves the field for the next one instead of typing a tab character.
  message_->setTabChangesFocus(true);
  const int lineHeight = QFontMetrics(message_->font()).lineSpacing();
  // Room for the text lines plus the document margin and frame on both sides, and 8 px spare. With
  // a line of 17, a margin of 4 and a frame of 1 that is 136 + 8 + 2 + 8 = 154.
  message_->setFixedHeight(lineHeight * kMessageLines + 2 * static_cast<int>(message_->document()->documentMargin()) +
                           2 * message_->frameWidth() + 8);
  column->addWidget(message_);
  messageError_ = fieldErrorLabel();
  column->addWidget(messageError_);

  // Takes up spare height, so the fields stay together at the top of a tall window.
  column->addStretch(1);
  return form;
}

QWidget* CreateTicketPage::buildSubmitBar() {
  auto* holder = new QWidget;
  auto* row = new QVBoxLayout(holder);
  const QMargins padding = AppBreakpoints::pagePadding(this);
  // The side padding comes from the page, as in buildForm(), so the button lines up with the
  // fields above it.
  row->setContentsMargins(padding.left(), 12, padding.right(), 12);
  create_ = new QPushButton(QStringLiteral("Create Ticket"));
  create_->setObjectName(QStringLiteral("ticket_create"));
  create_->setProperty("variant", "filled");
  // Its height here, or the application's 44 px buttons win over a fixed height.
  create_->setStyleSheet(QStringLiteral("QPushButton { min-height: %1px; max-height: %1px; }").arg(kButtonHeight));
  spinner_ = new CircularProgressIndicator(20, 2, create_);
  spinner_->setColor(QColor(Qt::white));
  spinner_->hide();
  // A layout inside the button keeps the spinner centred at any button width.
  auto* inButton = new QHBoxLayout(create_);
  inButton->setContentsMargins(0, 0, 0, 0);
  inButton->addWidget(spinner_, 0, Qt::AlignCenter);
  connect(create_, &QPushButton::clicked, this, &CreateTicketPage::submit);
  row->addWidget(create_);
  return centredContentColumn(holder);
}

void CreateTicketPage::onPriorityPicked(int index) {
  // An emptied selection is reported as -1, which must not reach the array.
  if (index < 0 || index >= static_cast<int>(kPriorityChoices.size())) return;
  form_.setImportance(kPriorityChoices[static_cast<std::size_t>(index)]);
  // Colours the closed box only by its own style sheet; the rows of the open list get theirs from
  // the delegate.
  priority_->setStyleSheet(QStringLiteral("QComboBox { color: %1; font-weight: 600; }")
                               .arg(ticketImportanceColor(form_.importance()).name()));
}

void CreateTicketPage::addTag() {
  // A refused text, blank or a duplicate, stays in the field for the user to change.
  if (form_.addTag(tagField_->text())) {
    tagField_->clear();
    renderTags();
  }
}

void CreateTicketPage::removeTag(const QString& tag) {
  // The form holds no two equal tags, so the text alone identifies the chip that was closed.
  form_.removeTag(tag);
  renderTags();
}

void CreateTicketPage::renderTags() {
  // The chips are rebuilt from the form each time, which keeps them in its entry order with no
  // separate bookkeeping.
  tagChips_->clearChips();
  for (const QString& tag : form_.tags()) {
    // The callback captures its own copy of the tag, since the loop's reference points into the
    // list that a removal changes.
    tagChips_->addChip(new TicketTagChip(tag, [this, tag] { removeTag(tag); }));
  }
  tagChips_->setVisible(!form_.tags().isEmpty());
}

void CreateTicketPage::submit() {
  // The disabled button already blocks clicks, but submit() is public and can be called without
  // it. A second call during a creation must not add another request.
  if (form_.isSubmitting()) return;
  const QString subject = subject_->text();
  const QString message = message_->toPlainText();
  const bool valid = form_.validate(subject, message);
  // Drawn before the early return, and also when all is well, so messages from an earlier press
  // disappear once their field passes.
  renderErrors();
  if (!valid) return;
  // Raised before the event is added: if an error state came back during add(), raising the flag
  // afterwards would leave the form locked.
  form_.setSubmitting(true);
  renderSubmitting();
  // Uses the same two strings that were validated, not a fresh read of the fields.
  bloc_->add(CreateSupportTicketRequested{form_.params(subject, message)});
}

// Only a created ticket or an error matters here. Other states, such as loading, change nothing,
// so the spinner keeps turning until the outcome arrives.
void CreateTicketPage::onStateChanged() {
  const SupportTicketsState& state = bloc_->state();
  if (const auto* created = std::get_if<SupportTicketCreated>(&state)) {
    // Shown after the page has gone, so it stays on the list it returns to.
    SnackBarHost* notices = SnackBarHost::of(this);
    // Pops only while this page is on top; otherwise the call would close whichever page lies
    // above it. The true is the result handed to the opener.
    if (PageStack* stack = PageStack::of(this); stack && stack->top() == this) stack->pop(true);
    notices->show({.message = QStringLiteral("Ticket created successfully: ") + created->ticket.subject,
                   .background = kCreatedGreen,
                   .textColor = QColor(Qt::white)});
  } else if (const auto* error = std::get_if<SupportTicketsError>(&state)) {
    // A failed reload after a creation never reaches here: the page has closed.
    SnackBarHost::of(this)->show({.message = QStringLiteral("Error: ") + error->message,
                                  .background = kCreateFailedRed,
                                  .textColor = QColor(Qt::white)});
    // The entries are left as they were, so the user can press the button again without retyping.
    form_.setSubmitting(false);
    renderSubmitting();
  }
}

void CreateTicketPage::renderErrors() {
  subjectError_->setText(form_.subjectMessage().value_or(QString()));
  subjectError_->setVisible(form_.subjectMessage().has_value());
  subject_->setProperty("error", form_.subjectMessage().has_value());
  messageError_->setText(form_.messageMessage().value_or(QString()));
  messageError_->setVisible(form_.messageMessage().has_value());
  message_->setProperty("error", form_.messageMessage().has_value());
  for (QWidget* field : {static_cast<QWidget*>(subject_), static_cast<QWidget*>(message_)}) {
    // Qt does not restyle a widget when a dynamic property changes. Unpolishing and polishing
    // again makes style rules that depend on "error" take effect.
    field->style()->unpolish(field);
    field->style()->polish(field);
  }
}

void CreateTicketPage::renderSubmitting() {
  const bool submitting = form_.isSubmitting();
  create_->setEnabled(!submitting);
  // The text is blanked because the spinner sits in the middle of the button, where the label
  // would show behind it.
  create_->setText(submitting ? QString() : QStringLiteral("Create Ticket"));
  spinner_->setVisible(submitting);
}

}  // namespace qv
