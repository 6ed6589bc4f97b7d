/*
 * Builds the profile form and carries data between the bloc, form_ and the inputs. A loaded
 * profile goes into form_ and from there to the inputs through fill(); on save, readInputs() takes
 * the text back into form_, which validates it and yields the parameters of the update. State
 * changes arrive in onStateChanged(), which calls render() for the button and the visible view.
 * The flags edited_ and filling_ separate the user's typing from the page's own writes. The inputs
 * must exist before restyleInputs() or fill() runs, since both reach them through bio_ and lines_.
 */
#include "features/profile/presentation/pages/edit_profile_page.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

#include "core/theme/app_breakpoints.h"
#include "core/theme/app_fonts.h"
#include "core/theme/app_theme_host.h"
#include "core/theme/global_theme_extensions.h"
#include "core/widgets/back_app_bar.h"
#include "core/widgets/loading_widget.h"
#include "core/widgets/page_stack.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/themed_label.h"
#include "features/profile/presentation/profile_bloc.h"
#include "features/profile/presentation/widgets/profile_page_parts.h"

namespace qv {

namespace {

using F = EditProfileField;

// A card: the card background, a border and rounded corners.
class EditProfileCard : public QWidget {
 public:
  // The card draws its own background in paintEvent(), so the style sheet's background is kept out
  // of it.
  EditProfileCard() { setAttribute(Qt::WA_StyledBackground, false); }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The colours are looked up at each paint, so a repaint is enough to take on a new theme.
    const GlobalThemeExtensions t(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.borderColor(), 1));
    p.setBrush(t.cardBackground());
    // A pen one pixel wide is centred on its path, so the path is moved in by half a pixel to keep
    // the stroke inside the widget: at a width of 200 it runs from 0.5 to 199.5 and the stroke
    // covers 0 to 200.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
  }
};

constexpr int kBioLines = 3;

// Writes the alpha as a fraction from 0 to 1 beside channels from 0 to 255: opaque white gives
// rgba(255, 255, 255, 1).
QString editProfileCss(const QColor& c) {
  return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alphaF());
}

}  // namespace

EditProfilePage::EditProfilePage(std::shared_ptr<ProfileBloc> bloc, QWidget* parent)
    : QWidget(parent), bloc_(std::move(bloc)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  save_ = new QPushButton(kSave);
  save_->setObjectName(QStringLiteral("saveProfile"));
  save_->setProperty("variant", QStringLiteral("text"));
  save_->setCursor(Qt::PointingHandCursor);
  connect(save_, &QPushButton::clicked, this, &EditProfilePage::save);
  appBar_ = profilePageAppBar(kTitle, save_);
  column->addWidget(appBar_);

  views_ = new QStackedWidget;
  // The stack holds the spinner and the form; render() switches between them, so the inputs keep
  // their text while the spinner shows.
  views_->addWidget(spinner_ = new LoadingWidget);
  views_->addWidget(formView_ = profileScrollArea(formColumn_ = buildForm()));
  column->addWidget(views_, 1);

  // Has to follow buildForm(), which creates the inputs styled here.
  restyleInputs();
  // The style sheets contain fixed colours, so a theme change has to write them again; render()
  // does the same for the Save button.
  connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, this, [this] {
    restyleInputs();
    render();
  });
  connect(bloc_.get(), &StateHolderBase::changed, this, &EditProfilePage::onStateChanged);

  // The profile held now fills the form; the one request of the page follows.
  if (const auto* loaded = std::get_if<ProfileLoaded>(&bloc_->state())) {
    // The connection above reports later changes only, so a profile that is already loaded is
    // taken over by hand.
    form_.load(loaded->profile);
    fill(form_);
  }
  render();
  // Added after the signal is connected, so the states this request leads to reach
  // onStateChanged().
  bloc_->add(ProfileLoadRequested{false});
}

EditProfilePage::~EditProfilePage() = default;

QWidget* EditProfilePage::buildForm() {
  auto* body = new QWidget;
  auto* column = new QVBoxLayout(body);
  const QMargins pad = AppBreakpoints::pagePadding(this);
  column->setContentsMargins(pad.left(), 8, pad.right(), 24);
  column->setSpacing(14);
  column->addWidget(buildCard(QStringLiteral("Personal Information"), QStringLiteral("person"),
                              {{F::firstName, F::lastName}, {F::phone}}));
  column->addWidget(buildCard(QStringLiteral("About"), QStringLiteral("info"), {{F::bio}}));
  column->addWidget(buildCard(QStringLiteral("Location"), QStringLiteral("location_on"),
                              {{F::address}, {F::city, F::zip}, {F::country}}));
  column->addWidget(buildCard(QStringLiteral("Social Links"), QStringLiteral("link"),
                              {{F::twitter}, {F::instagram}, {F::github}, {F::telegram}, {F::dribbble}, {F::gitlab}}));
  column->addStretch(1);
  return body;
}

// Each inner list of rows becomes one line of the card: {{firstName, lastName}, {phone}} puts the
// two names side by side and the phone below them. Titles are recorded as the cards are built, so
// the order of the calls is the order cardTitles() reports.
QWidget* EditProfilePage::buildCard(const QString& title, const QString& icon,
                                    const QList<QList<EditProfileField>>& rows) {
  cardTitles_.append(title);
  auto* card = new EditProfileCard;
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(16, 14, 16, 16);
  column->setSpacing(12);
  auto* heading = new QHBoxLayout;
  heading->setSpacing(10);
  heading->addWidget(new IconDisc(
      icon, 30, [](const GlobalThemeExtensions& t) { return t.colors().primary; }, 0.12));
  heading->addWidget(
      new ThemedLabel(title, [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textPrimary(), 700, 15); }),
      1);
  column->addLayout(heading);
  for (const QList<EditProfileField>& fields : rows) {
    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    // The equal stretch gives the fields of a row the same width. Top alignment keeps their inputs
    // level when an error appears under just one of them.
    for (const EditProfileField f : fields) row->addWidget(buildField(f), 1, Qt::AlignTop);
    column->addLayout(row);
  }
  return card;
}

// Creates label, input and error text for one field and registers the last two under the field's
// index, where save(), fill() and the accessors find them. The multiline input goes into bio_
// instead of lines_, so its slot in lines_ stays null.
QWidget* EditProfilePage::buildField(EditProfileField field) {
  const EditProfileFieldSpec& spec = editProfileField(field);
  auto* box = new QWidget;
  auto* column = new QVBoxLayout(box);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(5);
  auto* labelRow = new QHBoxLayout;
  labelRow->setSpacing(6);
  // A social mark has a fixed colour and is drawn once, while the multiline field's icon follows
  // the theme. The icons of other single-line fields are placed inside the input by
  // restyleInputs().
  if (spec.socialColor) {
    auto* mark = new QLabel;
    mark->setPixmap(QvIcons::pixmap(spec.icon, QColor::fromRgba(*spec.socialColor), 15, devicePixelRatioF()));
    labelRow->addWidget(mark);
  } else if (spec.input == EditProfileInput::multiline) {
    auto* mark = new ThemedLabel;
    const QString icon = spec.icon;
    const auto paint = [mark, icon] {
      mark->setPixmap(QvIcons::pixmap(icon, GlobalThemeExtensions(mark).textTertiary(), 15, mark->devicePixelRatioF()));
    };
    paint();
    // With the mark as the context object, the connection ends when the label is destroyed.
    connect(&AppThemeHost::instance(), &AppThemeHost::themeChanged, mark, paint);
    labelRow->addWidget(mark);
  }
  labelRow->addWidget(
      new ThemedLabel(spec.label,
                      [](const GlobalThemeExtensions& t) { return AppFonts::inter(t.textSecondary(), 600, 12); }),
      1);
  column->addLayout(labelRow);

  QWidget* input = nullptr;
  if (spec.input == EditProfileInput::multiline) {
    bio_ = new QPlainTextEdit;
    bio_->setPlaceholderText(spec.hint);
    bio_->setTabChangesFocus(true);  // sized for its lines by restyleInputs, once its style is known
    // textChanged also fires for setPlainText(), so filling_ is needed to tell the page's own
    // writes from typing.
    connect(bio_, &QPlainTextEdit::textChanged, this, [this] {
      if (!filling_) edited_ = true;
    });
    input = bio_;
  } else {
    auto* edit = new QLineEdit;
    edit->setPlaceholderText(spec.hint);
    edit->setMinimumHeight(36);
    if (spec.input == EditProfileInput::phone) edit->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    if (spec.input == EditProfileInput::number) edit->setInputMethodHints(Qt::ImhDigitsOnly);
    // textEdited is not emitted for setText(), so no check of filling_ is needed here.
    connect(edit, &QLineEdit::textEdited, this, [this] { edited_ = true; });
    lines_[std::size_t(field)] = edit;
    input = edit;
  }
  input->setObjectName(spec.key);
  input->setAccessibleName(spec.label);
  column->addWidget(input);

  // Starts hidden; save() sets the text that fits the failure before it shows the label.
  auto* error = new ThemedLabel(EditProfileForm::kRequired, [](const GlobalThemeExtensions& t) {
    return AppFonts::inter(t.priceDownColor(), 500, 11.5);
  });
  error->setTextFormat(Qt::PlainText);
  error->setWordWrap(true);
  error->hide();
  errors_[std::size_t(field)] = error;
  column->addWidget(error);
  return box;
}

// Writes the style sheet of each input from the current theme, sets the height of the bio and
// replaces the leading icons. It can be run again at any time, as it does after a theme change,
// and leaves the text alone.
void EditProfilePage::restyleInputs() {
  const GlobalThemeExtensions t(this);
  for (const EditProfileFieldSpec& spec : editProfileFields()) {
    QWidget* input = this->input(spec.field);
    const QColor focus = spec.socialColor ? QColor::fromRgba(*spec.socialColor) : t.colors().primary;
    const QString type =
        spec.input == EditProfileInput::multiline ? QStringLiteral("QPlainTextEdit") : QStringLiteral("QLineEdit");
    // The error rule comes after the focus rule and is equally specific, so a failed field keeps
    // its error border while it has the focus.
    input->setStyleSheet(QStringLiteral("%1 { background: %2; color: %3; border: 1px solid transparent; "
                                        "border-radius: 8px; padding: 6px 10px; font-family: \"%4\"; font-size: 13px; }"
                                        "%1:focus { border: 1.5px solid %5; }"
                                        "%1[error=\"true\"] { border: 1.5px solid %6; }")
                             .arg(type, editProfileCss(t.inputBackground()), editProfileCss(t.textPrimary()),
                                  AppFonts::family(), editProfileCss(focus), editProfileCss(t.priceDownColor())));
    if (input == bio_) {
      // Three lines of the font, the document's margins and the padding and border
      // the style sheet just set (measured before it, the third line scrolled), and
      // the one pixel the editor keeps below its last line before it scrolls.
      const QMargins frame = bio_->contentsMargins();
      bio_->setFixedHeight(kBioLines * bio_->fontMetrics().lineSpacing() + 2 * int(bio_->document()->documentMargin()) +
                           frame.top() + frame.bottom() + 1);
    }
    if (auto* line = qobject_cast<QLineEdit*>(input)) {
      // The old icon is taken off first; otherwise each theme change would add one more to the
      // input.
      for (QAction* a : line->actions()) line->removeAction(a);
      if (!spec.icon.isEmpty() && !spec.socialColor) {
        line->addAction(QvIcons::icon(spec.icon, t.textTertiary(), 16), QLineEdit::LeadingPosition);
      }
    }
  }
}

// Shows the bloc's state on the button and the stack without touching the inputs. Anything but
// ProfileLoading shows the form, so the text stays in view during an update and after an error.
void EditProfilePage::render() {
  const ProfileState& state = bloc_->state();
  const bool updating = std::holds_alternative<ProfileUpdating>(state);
  save_->setText(updating ? kSaving : kSave);
  save_->setEnabled(!updating);
  const GlobalThemeExtensions t(this);
  const QColor saveColor = updating ? t.textTertiary() : t.colors().primary;
  save_->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 700; }").arg(editProfileCss(saveColor)));
  views_->setCurrentWidget(std::holds_alternative<ProfileLoading>(state) ? spinner_ : formView_);
}

void EditProfilePage::onStateChanged() {
  const ProfileState& state = bloc_->state();
  // A loaded profile fills the form only while nothing has been typed, so a
  // later load (a refresh, a theme change) never discards the user's input.
  if (const auto* loaded = std::get_if<ProfileLoaded>(&state); loaded && !edited_) {
    // The form takes the profile first and the inputs are then filled from it, so both hold the
    // same values. Once edited_ is set, nothing on this page resets it, and later loads take the
    // other branch.
    form_.load(loaded->profile);
    fill(form_);
  } else if (loaded) {
    // The inputs stay as typed; only the form's record of the saved profile moves on.
    form_.rememberSaved(loaded->profile);
  }
  render();
  const GlobalThemeExtensions t(this);
  if (std::holds_alternative<ProfileUpdateSuccess>(state)) {
    // Shown once the page has gone, on the page it returns to.
    SnackBarHost* notices = SnackBarHost::of(this);
    // The notice host is looked up before this call, while the page is still in its stack.
    PageStack::popFrom(this);
    notices->show({.message = kUpdated, .icon = QStringLiteral("check_circle"), .iconColor = t.priceUpColor()});
    return;
  }
  if (const auto* error = std::get_if<ProfileError>(&state)) {
    SnackBarHost::of(this)->show({.message = QStringLiteral("Error: ") + error->message,
                                  .icon = QStringLiteral("error_outline"),
                                  .iconColor = t.priceDownColor()});
  }
}

// Writes the form's values into the inputs with filling_ raised, so that the bio's change signal
// does not count as an edit. Inputs that already show the value are skipped, because setting the
// same text again would move the cursor and clear the undo history.
void EditProfilePage::fill(const EditProfileForm& form) {
  filling_ = true;
  for (const EditProfileFieldSpec& spec : editProfileFields()) {
    const QString& value = form.value(spec.field);
    if (spec.field == F::bio) {
      if (bio_->toPlainText() != value) bio_->setPlainText(value);
    } else if (QLineEdit* line = lines_[std::size_t(spec.field)]; line->text() != value) {
      line->setText(value);
    }
  }
  filling_ = false;
}

// form_ does not follow the typing; it gets the texts here, so this must run before its checks or
// params() are used.
void EditProfilePage::readInputs() {
  for (const EditProfileFieldSpec& spec : editProfileFields()) form_.setValue(spec.field, text(spec.field));
}

void EditProfilePage::save() {
  // The button is disabled during an update, but save() is public and can also be called directly,
  // so a second request is stopped here too.
  if (std::holds_alternative<ProfileUpdating>(bloc_->state())) return;
  readInputs();
  const QList<EditProfileField> invalid = form_.invalidFields();
  // Goes through all the fields, not just the invalid ones, so that an error shown by an earlier
  // attempt disappears once its field passes.
  for (const EditProfileFieldSpec& spec : editProfileFields()) {
    const std::optional<QString> error = form_.error(spec.field);
    const bool failed = error.has_value();
    ThemedLabel* label = errors_[std::size_t(spec.field)];
    if (error) label->setText(*error);
    label->setVisible(failed);
    QWidget* field = input(spec.field);
    // Changing a dynamic property does not make Qt apply the style sheet's [error="true"] rule
    // again, so the style is taken off and put back. An unset property reads as false, so a field
    // that has never failed is not restyled.
    if (field->property("error").toBool() != failed) {
      field->setProperty("error", failed);
      field->style()->unpolish(field);
      field->style()->polish(field);
    }
  }
  // Returns after the loop, so the user sees all failed fields at once.
  if (!invalid.isEmpty()) return;
  bloc_->add(ProfileUpdateRequested{form_.params()});
}

bool EditProfilePage::isSpinnerShown() const {
  return views_->currentWidget() == spinner_;
}

// The bio is the one field without a line edit, so it is answered before lines_ is read; text()
// makes the same split.
QWidget* EditProfilePage::input(EditProfileField field) const {
  if (field == F::bio) return bio_;
  return lines_[std::size_t(field)];
}

QString EditProfilePage::text(EditProfileField field) const {
  if (field == F::bio) return bio_->toPlainText();
  return lines_[std::size_t(field)]->text();
}

QString EditProfilePage::errorText(EditProfileField field) const {
  const ThemedLabel* error = errors_[std::size_t(field)];
  // Asks whether the label is hidden within the page rather than visible on screen, so the answer
  // also holds before the page itself is shown.
  return error->isVisibleTo(this) ? error->text() : QString();
}

void EditProfilePage::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), GlobalThemeExtensions(this).background());
}

}  // namespace qv
