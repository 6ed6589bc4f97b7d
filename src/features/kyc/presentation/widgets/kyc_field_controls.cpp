/*
 * Turns a list of field descriptions into input widgets and keeps them in step with a
 * KycLevelForm. build makes a Control per field: its root widget, a pointer to the field and,
 * where the widget must follow the form, a refresh function. Input travels from widget signals
 * into the form; refresh goes the other way, so it must run after build and after changes to the
 * form. Sections recurse through build, which puts nested fields in the same list. The widgets
 * call the form unchecked, so it must outlive them, and the field list must stay in place because
 * the controls point into it.
 */
#include "features/kyc/presentation/widgets/kyc_field_controls.h"

#include <QAbstractTextDocumentLayout>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTextLayout>
#include <QUrl>
#include <QVBoxLayout>
#include <algorithm>

#include "core/async/detached.h"
#include "core/theme/global_theme_extensions.h"
#include "core/time/clock.h"
#include "core/widgets/app_surface.h"
#include "core/widgets/bottom_sheet.h"
#include "core/widgets/circular_progress_indicator.h"
#include "core/widgets/qv_icon_view.h"
#include "core/widgets/qv_icons.h"
#include "core/widgets/themed_label.h"
#include "features/kyc/presentation/models/kyc_level_form.h"

namespace qv {

namespace {

// Shown by both kinds of upload: a file field whose value is null, and an identity slot whose text
// is empty.
const QString kNoFileUploaded = QStringLiteral("No file uploaded");

// This and the next three functions are handed to labels as pointers, so a label works out its
// style from a theme given to it instead of keeping fixed colours.
TextStyle kycSemiBold(const GlobalThemeExtensions& t) {
  return AppFonts::inter(t.textPrimary(), 600, 14);
}

TextStyle kycBold(const GlobalThemeExtensions& t) {
  return AppFonts::inter(t.textPrimary(), 700, 15);
}

TextStyle kycDateValue(const GlobalThemeExtensions& t) {
  return AppFonts::bodyMedium(t.textPrimary());
}

TextStyle kycCaption(const GlobalThemeExtensions& t) {
  return AppFonts::inter(t.textSecondary(), 500, 12);
}

// The layout installs itself on the owner, so the owner must not have a layout yet. Margins are
// cleared here; callers that want some set them afterwards.
QVBoxLayout* kycColumn(QWidget* owner, int spacing) {
  auto* column = new QVBoxLayout(owner);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(spacing);
  return column;
}

// The caption above a field: the marked label standing for a floating label.
QWidget* kycLabelled(const QString& caption, QWidget* field) {
  auto* box = new QWidget;
  auto* column = kycColumn(box, 6);
  column->addWidget(new ThemedLabel(caption, &kycCaption));
  column->addWidget(field);
  return box;
}

// The text is used as button text unchanged, so a caller that wants a visible ampersand has to
// double it. The object name is what tells the upload buttons of different fields apart.
QPushButton* kycUploadButton(const QString& text, const QString& objectName) {
  auto* button = new QPushButton(text);
  button->setObjectName(objectName);
  button->setProperty("variant", "outlined");
  button->setCursor(Qt::PointingHandCursor);
  button->setIcon(QvIcons::icon(QStringLiteral("photo_library"), GlobalThemeExtensions(button).textPrimary(), 18));
  return button;
}

// Server text on a button, where a lone "&" would mark a shortcut letter and vanish.
QString kycButtonText(const QString& text) {
  QString escaped = text;
  return escaped.replace(u'&', QStringLiteral("&&"));
}

// The stored text of a select or radio value, so a number 1 matches the option "1".
QString kycOptionText(const Json& value) {
  // JSON null becomes a null string rather than an empty one, which lets the radio group tell
  // "nothing held" from an option whose value is empty.
  return value.is_null() ? QString() : json::text(&value);
}

// The numbered places are filled in order, and the last one, the solid primary colour, appears
// twice: for the border and for the text of a checked chip. The fill is the same colour at 14%
// opacity, so it has to be written as rgba.
QString kycChipStyle(const GlobalThemeExtensions& t) {
  const QColor primary = t.colors().primary;
  QColor tint = primary;
  tint.setAlphaF(0.14);
  return QStringLiteral(
             "QPushButton { min-height: 32px; max-height: 32px; padding: 0px 14px; border-radius: 16px; "
             "font-size: 13px; font-weight: 500; }"
             "QPushButton:checked { background: rgba(%1, %2, %3, %4); border: 1px solid %5; color: %5; }")
      .arg(tint.red())
      .arg(tint.green())
      .arg(tint.blue())
      .arg(tint.alphaF())
      .arg(primary.name());
}

// A row of widgets that wraps onto further rows when it runs out of width.
class KycWrapRow : public QWidget {
 public:
  explicit KycWrapRow(int gap) : gap_(gap) {}
  // The row becomes the item's parent and so its owner. Items are placed in the order they were
  // added.
  void add(QWidget* item) {
    item->setParent(this);
    items_.push_back(item);
    relayout(width());
  }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override { return place(width, false); }
  QSize sizeHint() const override { return QSize(200, place(400, false)); }
  // A minimum width of 0 lets the row shrink and wrap further. The height is the one needed at the
  // current width, with 400 standing in until there is a width.
  QSize minimumSizeHint() const override { return QSize(0, place(width() > 0 ? width() : 400, false)); }

 protected:
  void resizeEvent(QResizeEvent*) override { relayout(width()); }

 private:
  // Moves the items, then tells the parent layout that the height needed may have changed, since a
  // new width can mean more or fewer rows.
  void relayout(int width) {
    place(width, true);
    updateGeometry();
  }
  // One pass serves both measuring and placing, so the height reported matches the positions used.
  // With a gap of 8, a width of 200 and three items of 90 x 32, the first two go at x = 0 and 98;
  // the third would end at 196 + 90 = 286, so it wraps to y = 40 and the height is 72.
  int place(int width, bool move) const {
    int x = 0, y = 0, rowHeight = 0;
    for (QWidget* item : items_) {
      const QSize size = item->sizeHint();
      // The test on x keeps an item wider than the whole row on its current line; without it, such
      // an item would leave an empty row above itself.
      if (x > 0 && x + size.width() > width) {
        x = 0;
        y += rowHeight + gap_;
        rowHeight = 0;
      }
      if (move) item->setGeometry(x, y, size.width(), size.height());
      x += size.width() + gap_;
      rowHeight = std::max(rowHeight, size.height());
    }
    return items_.empty() ? 0 : y + rowHeight;
  }

  int gap_;
  std::vector<QWidget*> items_;
};

// A calendar whose lit day is always its picked day, and whose picked day is
// always on the month it shows.
//
// The calendar lights a cell, not a date: when a locale with another first day of
// the week reaches it (the picker is made before it joins the window), the dates
// move to other cells and the light stays behind, so the picked day is lit again.
// Moving to another month or typing another year moves the picked day along (the
// same day of the month, the month's last day when it is shorter), so OK never
// gives a day the calendar does not show.
//
// The year editor, closed by Enter, leaves the keys with the days (the toolkit's
// calendar gave them to the next control, Cancel), so the next Enter takes the
// day shown.
class KycCalendar : public QCalendarWidget {
 public:
  KycCalendar() {
    connect(this, &QCalendarWidget::currentPageChanged, this, [this](int year, int month) { follow(year, month); });
  }

 protected:
  bool event(QEvent* event) override {
    // The base class handles the locale change first, so the cells have already moved when the
    // picked day is lit again.
    const bool handled = QCalendarWidget::event(event);
    if (event->type() == QEvent::LocaleChange) relight();
    return handled;
  }
  void keyPressEvent(QKeyEvent* event) override {
    QCalendarWidget::keyPressEvent(event);
    // The days take their own Enter: one that reaches the calendar comes from the
    // year editor, which has just closed on it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      setFocus(Qt::OtherFocusReason);
      event->accept();
    }
  }

 private:
  void relight() {
    const QDate picked = selectedDate();
    // Selecting the day it already holds may be skipped, so a neighbour goes first.
    const QSignalBlocker quiet(this);
    // The neighbour must be inside the range, so the last allowed day steps back instead of
    // forward.
    setSelectedDate(picked.addDays(picked < maximumDate() ? 1 : -1));
    setSelectedDate(picked);
  }
  void follow(int year, int month) {
    const QDate picked = selectedDate();
    // Selecting a day can itself change the page and bring control back here; the picked day then
    // already matches the month, and this return ends the round.
    if (picked.year() == year && picked.month() == month) return;
    const QDate first(year, month, 1);
    // Going from 31 January to February 2023 gives min(31, 28), so the 28th.
    const QDate moved(year, month, std::min(picked.day(), first.daysInMonth()));
    // The first and last months may be only partly allowed. With a maximum of 1 January, moving
    // there from 15 December makes the 15th, which is pulled back to the 1st.
    setSelectedDate(std::clamp(moved, minimumDate(), maximumDate()));
  }
};

// The form may go while the picker is open: the answer is then dropped.
QCoro::Task<void> kycPickDate(QWidget* anchor, QPointer<KycLevelForm> form, QString fieldId, QDate today) {
  // The anchor and the unchecked form are used only before the wait. The arguments are taken by
  // value because the coroutine goes on after the tap handler that started it has returned.
  auto* panel = new KycDatePickerPanel(today, form->date(fieldId));
  auto* sheet = BottomSheet::open(anchor, panel);
  // The keys go to the days: arrows move the day, Enter takes it, Escape closes.
  panel->calendar()->setFocus(Qt::OtherFocusReason);
  const std::optional<QDate> day = co_await sheet->result<QDate>();
  // A sheet closed without a day leaves the field's value as it was.
  if (!form || !day) co_return;
  form->setDate(fieldId, *day);
}

}  // namespace

// Only a required flag that is true adds the star; an unset one counts as not required.
QString kycMarkedLabel(const KycFieldEntity& field) {
  return field.required == true ? field.label + QStringLiteral(" *") : field.label;
}

// Parsing as a URL drops the query: an address ending in "/files/passport.png?v=2" shows as
// "passport.png". An address without a file name, such as one ending in a slash, is shown whole.
QString kycUploadedFileName(const QString& address) {
  const QString name = QUrl(address.trimmed()).fileName();
  return name.isEmpty() ? address : name;
}

// These are hints to input methods such as on-screen keyboards. They do not filter what a hardware
// keyboard types, so the text reaching the form can hold other characters.
Qt::InputMethodHints kycKeyboardFor(KycFieldType type) {
  switch (type) {
    case KycFieldType::email:
      return Qt::ImhEmailCharactersOnly;
    case KycFieldType::number:
      return Qt::ImhFormattedNumbersOnly;
    case KycFieldType::tel:
      return Qt::ImhDialableCharactersOnly;
    case KycFieldType::url:
      return Qt::ImhUrlCharactersOnly;
    case KycFieldType::textarea:
      return Qt::ImhMultiLine;
    default:
      return Qt::ImhNone;
  }
}

// Gives the starting and the greatest height in lines. 6 rows give {6, 10}; missing, zero or
// negative rows give {4, 8}; 1000 rows are capped to {200, 204}. The cap is applied in 64 bits,
// before the narrowing to int, so a huge number cannot wrap round.
std::pair<int, int> kycTextAreaLines(std::optional<qint64> rows) {
  const int start = rows && *rows > 0 ? int(std::min<qint64>(*rows, 200)) : 4;
  return {start, start + 4};
}

// ---- Clamped text ----------------------------------------------------------------

KycClampedText::KycClampedText(int maxLines, QWidget* parent) : QWidget(parent), maxLines_(maxLines) {
  auto* column = kycColumn(this, 0);
  column->addWidget(label_ = new ThemedLabel({}, &GlobalThemeExtensions::bodyM));
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  // With the Ignored policy the label's own text width has no say in the layout. Otherwise a long
  // line would hold the widget wide and it could not be broken again for a narrower space.
  label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// Keeps the full text apart from the shown one, because the clamped lines must be worked out again
// from the whole text whenever the width or the font changes.
void KycClampedText::setFullText(const QString& text) {
  if (text == text_ && !label_->text().isEmpty()) return;
  text_ = text;
  relayout();
}

QString KycClampedText::shownText() const {
  return label_->text();
}

QSize KycClampedText::sizeHint() const {
  const QFontMetrics metrics(label_->font());
  // relayout joins its lines with newlines, so counting them gives the number of lines shown.
  // Empty text still takes the height of one line.
  const int lines = std::max<int>(1, int(label_->text().count(u'\n')) + 1);
  return QSize(200, lines * metrics.lineSpacing());
}

QSize KycClampedText::minimumSizeHint() const {
  return QSize(0, sizeHint().height());
}

void KycClampedText::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void KycClampedText::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) relayout();
}

// Breaks the text by hand, as a plain word-wrapping label has no limit on its number of lines.
// QTextLayout hands out one line at a time until the text ends or maxLines_ is reached, and the
// pieces are joined with newlines for the label.
void KycClampedText::relayout() {
  const QFont font = label_->font();
  // The label's own width is preferred, then the widget's. The floor of 40 px keeps a width near
  // zero from breaking the text after almost every character.
  const int lineWidth = std::max(40, label_->width() > 0 ? label_->width() : width());
  QTextLayout layout(text_, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  QStringList lines;
  for (int i = 0; i < maxLines_; ++i) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(lineWidth);
    const int start = line.textStart();
    const int end = start + line.textLength();
    // The last permitted line takes the whole rest of the text, not just its own part, so that
    // eliding has something to cut. With two lines allowed and text for three, the second line
    // holds the start of the rest and ends in "…".
    if (i == maxLines_ - 1 && end < text_.size()) {
      lines << QFontMetrics(font).elidedText(text_.mid(start), Qt::ElideRight, lineWidth);
      break;
    }
    lines << text_.mid(start, line.textLength()).trimmed();
  }
  layout.endLayout();
  const QString shown = lines.join(u'\n');
  // Setting the label only on a change ends the cycle in which updateGeometry leads to a resize
  // and the resize leads back here.
  if (shown != label_->text()) {
    label_->setText(shown);
    updateGeometry();
  }
}

// ---- Date picker -------------------------------------------------------------------

KycDatePickerPanel::KycDatePickerPanel(QDate today, std::optional<QDate> held, QWidget* parent) : QWidget(parent) {
  auto* column = kycColumn(this, 12);
  column->setContentsMargins(16, 8, 16, 16);
  calendar_ = new KycCalendar;
  calendar_->setMinimumDate(QDate(1900, 1, 1));
  // The range is set before the selection because the clamp below reads it back. With today in
  // 2024 the last day is 1 January 2029, and a held day in 1890 becomes 1 January 1900.
  calendar_->setMaximumDate(QDate(today.year() + 5, 1, 1));
  // The day the field holds, so OK without a change keeps it; today only for an empty field.
  calendar_->setSelectedDate(held ? std::clamp(*held, calendar_->minimumDate(), calendar_->maximumDate()) : today);
  calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
  calendar_->setGridVisible(false);
  column->addWidget(calendar_);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  auto* cancel = new QPushButton(QStringLiteral("Cancel"));
  cancel->setProperty("variant", "text");
  auto* ok = new QPushButton(QStringLiteral("OK"));
  ok->setProperty("variant", "text");
  ok_ = ok;
  buttons->addWidget(cancel);
  buttons->addWidget(ok);
  column->addLayout(buttons);
  // The three ways to end the panel meet here. The sheet is looked up at the time of the click
  // because the panel is built before a sheet holds it; outside a sheet nothing happens.
  const auto finish = [this](std::optional<QDate> day) {
    if (BottomSheet* sheet = BottomSheet::containing(this)) {
      if (day) {
        sheet->complete(*day);
      } else {
        sheet->dismiss();
      }
    }
  };
  connect(cancel, &QPushButton::clicked, this, [finish] { finish(std::nullopt); });
  connect(ok, &QPushButton::clicked, this, [this, finish] { finish(calendar_->selectedDate()); });
  // A day activated in the calendar, by Enter or a double click, completes the sheet at once
  // without the OK button.
  connect(calendar_, &QCalendarWidget::activated, this, [finish](QDate day) { finish(day); });
}

// ---- The controls --------------------------------------------------------------------

KycFieldControls::KycFieldControls(KycLevelForm* form, const Clock& clock) : form_(form), clock_(clock) {}

// Adds to controls_ without clearing it, so a second call appends. A section's nested fields are
// pushed while the section itself is still being built, which puts them ahead of it in the list.
// Combo boxes, radio buttons, chips and checkboxes do not show the form's values until refresh has
// run.
void KycFieldControls::build(const std::vector<KycFieldEntity>& fields, QVBoxLayout* column) {
  for (const KycFieldEntity& field : fields) {
    Control control = buildOne(field);
    control.root->setProperty("kycField", field.id);
    column->addWidget(control.root);
    controls_.push_back(std::move(control));
  }
}

// Hidden controls are not refreshed; they catch up on the next refresh that finds them visible.
// Text fields, text areas and sections have no refresh function, hence the second test.
void KycFieldControls::refresh() {
  for (const Control& control : controls_) {
    const bool visible = form_->isVisible(*control.field);
    control.root->setHidden(!visible);
    if (visible && control.refresh) control.refresh();
  }
}

// Finds nested section fields too, since they share the list. Sub-fields of an identity card have
// no Control of their own, so their ids give nullptr, and with duplicate ids the first one built
// wins.
QWidget* KycFieldControls::controlOf(const QString& fieldId) const {
  for (const Control& control : controls_) {
    if (control.field->id == fieldId) return control.root;
  }
  return nullptr;
}

KycFieldControls::Control KycFieldControls::buildOne(const KycFieldEntity& field) {
  switch (field.type) {
    case KycFieldType::textarea:
      return textArea(field);
    case KycFieldType::select:
      return select(field);
    case KycFieldType::radio:
      return radio(field);
    case KycFieldType::multiSelect:
      return multiSelect(field);
    case KycFieldType::checkbox:
      return checkbox(field);
    case KycFieldType::date:
      return date(field);
    case KycFieldType::file:
      return fileTile(field);
    case KycFieldType::identity:
      return identityCard(field);
    case KycFieldType::section:
      return section(field);
    // Types without a control of their own, such as email, number, tel, url and password, share
    // the single-line edit and differ in keyboard hints and echo mode.
    default:
      return textField(field);
  }
}

// The form's text is read once, when the edit is made. After that text flows only from the edit to
// the form, so a later change made in the form alone does not appear here.
KycFieldControls::Control KycFieldControls::textField(const KycFieldEntity& field) {
  auto* edit = new QLineEdit(form_->text(field.id));
  edit->setObjectName(field.id);
  edit->setPlaceholderText(field.placeholder.value_or(QString()));
  Qt::InputMethodHints hints = kycKeyboardFor(field.type);
  if (field.type == KycFieldType::password) {
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 8226;"));  // "•"
    // Besides hiding the text on screen, these hints ask the input method not to predict,
    // capitalise or remember what is typed.
    hints |= Qt::ImhHiddenText | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase;
  }
  edit->setInputMethodHints(hints);
  const QString id = field.id;
  QObject::connect(edit, &QLineEdit::textEdited, edit,
                   [form = form_, id](const QString& text) { form->setText(id, text); });
  return {&field, kycLabelled(kycMarkedLabel(field), edit), {}};
}

KycFieldControls::Control KycFieldControls::textArea(const KycFieldEntity& field) {
  auto* edit = new QPlainTextEdit(form_->text(field.id));
  edit->setObjectName(field.id);
  edit->setPlaceholderText(field.placeholder.value_or(QString()));
  edit->setInputMethodHints(kycKeyboardFor(field.type));
  // Tab goes on to the next field instead of putting a tab character into the text.
  edit->setTabChangesFocus(true);
  const auto [startLines, maxLines] = kycTextAreaLines(field.rows);
  // Height follows the text's lines between the start and the most it may grow to.
  const auto fit = [edit, startLines, maxLines] {
    const int lineHeight = QFontMetrics(edit->font()).lineSpacing();
    const int frame = int(edit->document()->documentMargin() * 2) + edit->contentsMargins().top() +
                      edit->contentsMargins().bottom() + 28;  // the style's padding and border
    // The layout of a QPlainTextEdit measures its document height in lines, not pixels, so the
    // number can be clamped as a line count. With 3 rows the limits are 3 and 7: five lines of
    // text give a height of five, ten give seven and scrolling.
    const int used = int(edit->document()->documentLayout()->documentSize().height());
    const int lines = std::clamp(used, startLines, maxLines);
    edit->setFixedHeight(lines * lineHeight + frame);
    edit->setProperty("kycLines", lines);
  };
  fit();
  const QString id = field.id;
  // The handler keeps its own copy of fit and runs it after each change, so the box grows and
  // shrinks with the text.
  QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [form = form_, id, edit, fit] {
    form->setText(id, edit->toPlainText());
    fit();
  });
  return {&field, kycLabelled(kycMarkedLabel(field), edit), {}};
}

KycFieldControls::Control KycFieldControls::select(const KycFieldEntity& field) {
  auto* combo = new QComboBox;
  combo->setObjectName(field.id);
  if (field.options) {
    for (const auto& option : *field.options) combo->addItem(option.label, option.value);
  }
  // Adding the first item selects it, so the selection is cleared to show that nothing has been
  // chosen yet.
  combo->setCurrentIndex(-1);
  const QString id = field.id;
  // activated comes from the user's choice only, not from setCurrentIndex, so refresh can move the
  // selection without writing back to the form.
  QObject::connect(combo, &QComboBox::activated, combo, [form = form_, id, combo](int index) {
    if (index >= 0) form->setValue(id, json::toStd(combo->itemData(index).toString()));
  });
  const auto refresh = [form = form_, id, combo] {
    // A held value that matches no option gives -1, which leaves the box without a selection.
    const int index = combo->findData(kycOptionText(form->value(id)));
    if (combo->currentIndex() != index) combo->setCurrentIndex(index);
  };
  return {&field, kycLabelled(kycMarkedLabel(field), combo), refresh};
}

KycFieldControls::Control KycFieldControls::radio(const KycFieldEntity& field) {
  auto* body = new QWidget;
  auto* column = kycColumn(body, 2);
  column->addWidget(new ThemedLabel(kycMarkedLabel(field), &kycCaption));
  auto* group = new QButtonGroup(body);
  group->setExclusive(false);  // none chosen is a state of its own; the form keeps one
  const QString id = field.id;
  std::vector<std::pair<QRadioButton*, QString>> buttons;
  if (field.options) {
    for (const auto& option : *field.options) {
      auto* button = new QRadioButton(kycButtonText(option.label));
      button->setObjectName(id + u'/' + option.value);
      group->addButton(button);
      column->addWidget(button);
      buttons.emplace_back(button, option.value);
      // A click only writes the value. As the group is not exclusive, the other buttons are
      // unchecked by refresh, and since setChecked does not emit clicked, that does not write
      // again.
      QObject::connect(button, &QRadioButton::clicked, button,
                       [form = form_, id, value = option.value] { form->setValue(id, json::toStd(value)); });
    }
  }
  auto* frame = new AppSurface(body, QMargins(12, 10, 12, 10));
  frame->setFillColor(Qt::transparent);
  const auto refresh = [form = form_, id, buttons] {
    const QString held = kycOptionText(form->value(id));
    // A null string compares equal to an empty one, so without the isNull test an option with an
    // empty value would look chosen while the form holds nothing.
    for (const auto& [button, value] : buttons) button->setChecked(!held.isNull() && held == value);
  };
  return {&field, frame, refresh};
}

KycFieldControls::Control KycFieldControls::multiSelect(const KycFieldEntity& field) {
  auto* box = new QWidget;
  auto* column = kycColumn(box, 8);
  column->addWidget(new ThemedLabel(kycMarkedLabel(field), &kycCaption));
  auto* chips = new KycWrapRow(8);
  column->addWidget(chips);
  const QString id = field.id;
  std::vector<std::pair<QPushButton*, QString>> buttons;
  if (field.options) {
    for (const auto& option : *field.options) {
      auto* chip = new QPushButton(kycButtonText(option.label));
      chip->setObjectName(id + u'/' + option.value);
      chip->setProperty("variant", "outlined");
      chip->setCheckable(true);
      chip->setCursor(Qt::PointingHandCursor);
      chips->add(chip);
      buttons.emplace_back(chip, option.value);
      // The chip passes its new state along, and the form adds or removes this one option.
      QObject::connect(chip, &QPushButton::clicked, chip,
                       [form = form_, id, value = option.value](bool on) { form->toggleOption(id, value, on); });
    }
  }
  const auto refresh = [form = form_, id, buttons] {
    const Json held = form->value(id);
    for (const auto& [chip, value] : buttons) {
      bool on = false;
      // Only string entries of an array count. A null or any other kind of value leaves the chips
      // unchecked.
      if (held.is_array()) {
        for (const Json& v : held) on |= v.is_string() && json::toQString(v.get_ref<const std::string&>()) == value;
      }
      chip->setChecked(on);
      // The chip colours come from the theme as it is now, so they are worked out on refresh; the
      // comparison avoids restyling chips whose style has not changed.
      const QString style = kycChipStyle(GlobalThemeExtensions(chip));
      if (chip->styleSheet() != style) chip->setStyleSheet(style);
    }
  };
  return {&field, box, refresh};
}

KycFieldControls::Control KycFieldControls::checkbox(const KycFieldEntity& field) {
  auto* box = new QWidget;
  auto* column = kycColumn(box, 2);
  auto* check = new QCheckBox(kycButtonText(field.label));  // the plain label: a checkbox is never marked
  check->setObjectName(field.id);
  column->addWidget(check);
  if (field.description) {
    auto* subtitle = new ThemedLabel(*field.description, &GlobalThemeExtensions::bodyS);
    subtitle->setWordWrap(true);
    subtitle->setContentsMargins(26, 0, 0, 0);
    column->addWidget(subtitle);
  }
  const QString id = field.id;
  QObject::connect(check, &QCheckBox::clicked, check, [form = form_, id](bool on) { form->setChecked(id, on); });
  // Only a JSON true checks the box: null, the number 1 and the string "true" all read as
  // unchecked.
  const auto refresh = [form = form_, id, check] { check->setChecked(form->value(id) == Json(true)); };
  return {&field, box, refresh};
}

KycFieldControls::Control KycFieldControls::date(const KycFieldEntity& field) {
  auto* body = new QWidget;
  auto* row = new QHBoxLayout(body);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(12);
  auto* texts = new QVBoxLayout;
  texts->setSpacing(2);
  texts->addWidget(new ThemedLabel(kycMarkedLabel(field), &GlobalThemeExtensions::labelL));
  auto* subtitle = new ThemedLabel({}, &GlobalThemeExtensions::bodyM);
  subtitle->setObjectName(field.id + QStringLiteral("/shown"));
  texts->addWidget(subtitle);
  row->addLayout(texts, 1);
  row->addWidget(new QvIconView(QStringLiteral("calendar_today"), 20, &GlobalThemeExtensions::textSecondary));
  auto* tile = new AppSurface(body, QMargins(14, 10, 14, 10));
  tile->setObjectName(field.id);
  tile->setSemanticLabel(kycMarkedLabel(field));
  const QString id = field.id;
  // The clock is read at the tap, so a page left open past midnight still opens the picker with
  // the right day. The handler keeps a reference to the clock, which must therefore live as long
  // as the tile.
  tile->setOnTap(
      [tile, form = form_, id, &clock = clock_] { runDetached(kycPickDate(tile, form, id, clock.now().date())); });
  const auto refresh = [form = form_, id, subtitle] {
    const Json held = form->value(id);
    // A picked day reads as a value, the prompt as a hint.
    if (held.is_null()) {
      subtitle->setStyleFn(&GlobalThemeExtensions::bodyM);
    } else {
      subtitle->setStyleFn(&kycDateValue);
    }
    subtitle->setText(held.is_null() ? QStringLiteral("Tap to pick date") : json::displayText(&held));
  };
  return {&field, tile, refresh};
}

KycFieldControls::Control KycFieldControls::fileTile(const KycFieldEntity& field) {
  auto* body = new QWidget;
  auto* column = kycColumn(body, 8);
  auto* head = new QHBoxLayout;
  head->setSpacing(8);
  head->addWidget(new ThemedLabel(kycMarkedLabel(field), &kycSemiBold));
  auto* spinner = new CircularProgressIndicator(16, 2);
  head->addWidget(spinner);
  head->addStretch(1);
  column->addLayout(head);
  if (field.description) {
    auto* description = new ThemedLabel(*field.description, &GlobalThemeExtensions::bodyS);
    description->setWordWrap(true);
    column->addWidget(description);
  }
  auto* shown = new KycClampedText(2);
  shown->setObjectName(field.id + QStringLiteral("/shown"));
  column->addWidget(shown);
  // "&&": a lone ampersand would mark a shortcut letter.
  auto* button = kycUploadButton(QStringLiteral("Choose && upload"), field.id + QStringLiteral("/upload"));
  column->addWidget(button, 0, Qt::AlignLeft);
  const QString id = field.id;
  QObject::connect(button, &QPushButton::clicked, button,
                   [form = form_, id] { runDetached(form->uploadFileForField(id, id)); });
  const auto refresh = [form = form_, id, spinner, shown, button] {
    // While an upload runs the button is disabled, so a second one cannot be started from it; the
    // spinner shows for the same span.
    const bool uploading = form->isUploading(id);
    spinner->setVisible(uploading);
    button->setEnabled(!uploading);
    const Json held = form->value(id);
    shown->setFullText(held.is_null() ? kNoFileUploaded : kycUploadedFileName(json::displayText(&held)));
  };
  auto* tile = new AppSurface(body);
  tile->setObjectName(field.id);
  return {&field, tile, refresh};
}

KycFieldControls::Control KycFieldControls::identityCard(const KycFieldEntity& field) {
  auto* body = new QWidget;
  auto* column = kycColumn(body, 10);
  column->addWidget(new ThemedLabel(kycMarkedLabel(field), &kycBold));
  if (field.description) {
    auto* description = new ThemedLabel(*field.description, &GlobalThemeExtensions::bodyS);
    description->setWordWrap(true);
    column->addWidget(description);
  }
  // Stays empty when the field lists no document types; the card then shows just its heading and
  // description, and KycFieldControls::refresh skips it.
  std::function<void()> refresh;
  if (field.identityTypes && !field.identityTypes->empty()) {
    auto* types = new QComboBox;
    types->setObjectName(field.id + QStringLiteral("/type"));
    for (const auto& type : *field.identityTypes) types->addItem(type.label, type.value);
    column->addWidget(kycLabelled(QStringLiteral("Document type"), types));
    const QString id = field.id;
    QObject::connect(types, &QComboBox::activated, types, [form = form_, id, types](int index) {
      if (index >= 0) form->selectIdentityType(id, types->itemData(index).toString());
    });

    // One block of sub-fields per document type; the selected type's shows.
    std::vector<std::pair<QWidget*, QString>> blocks;
    std::vector<std::function<void()>> slotRefreshers;
    // The blocks for the different document types are built up front, and refresh merely shows or
    // hides them. Switching type therefore creates no widgets.
    for (const auto& type : *field.identityTypes) {
      auto* block = new QWidget;
      auto* blockColumn = kycColumn(block, 12);
      for (const KycFieldEntity& sub : type.fields) {
        auto* slot = new QWidget;
        auto* slotColumn = kycColumn(slot, 6);
        const QString subId = sub.id;
        // A file sub-field gets a name line and an upload button. A sub-field of any other type, a
        // date or number included, gets a plain text edit.
        if (sub.type == KycFieldType::file) {
          slotColumn->addWidget(new ThemedLabel(kycMarkedLabel(sub), &kycSemiBold));
          auto* shown = new KycClampedText(2);
          shown->setObjectName(KycLevelForm::identityUploadKey(id, subId) + QStringLiteral("/shown"));
          slotColumn->addWidget(shown);
          auto* button = kycUploadButton(QStringLiteral("Upload"), KycLevelForm::identityUploadKey(id, subId));
          slotColumn->addWidget(button, 0, Qt::AlignLeft);
          // The handler holds a copy of the whole identity field, because the form's upload call
          // takes the field itself together with the sub-field's id.
          QObject::connect(button, &QPushButton::clicked, button, [form = form_, identity = field, subId] {
            runDetached(form->uploadIdentitySlot(identity, subId));
          });
          slotRefreshers.push_back([form = form_, id, subId, shown, button] {
            const bool uploading = form->isUploading(KycLevelForm::identityUploadKey(id, subId));
            button->setEnabled(!uploading);
            button->setText(uploading ? QStringLiteral("Uploading…") : QStringLiteral("Upload"));
            // The identity value keeps its uploads under the sub-field ids, so the address is
            // looked up by subId. The upload state uses a separate key made from both ids, so the
            // same slot name in two cards does not clash.
            const QString url = json::text(json::find(form->value(id), json::toStd(subId)));
            shown->setFullText(url.isEmpty() ? kNoFileUploaded : kycUploadedFileName(url));
          });
        } else {
          // The field's own label is the only one: a heading above it would repeat it.
          auto* edit = new QLineEdit(form_->identitySubText(field, subId));
          edit->setObjectName(KycLevelForm::identityTextKey(id, subId));
          edit->setInputMethodHints(Qt::ImhNone);
          slotColumn->addWidget(kycLabelled(kycMarkedLabel(sub), edit));
          QObject::connect(
              edit, &QLineEdit::textEdited, edit,
              [form = form_, identity = field, subId](const QString& t) { form->setIdentityText(identity, subId, t); });
          // Types sharing a sub-field id share its text.
          slotRefreshers.push_back([form = form_, identity = field, subId, edit] {
            const QString text = form->identitySubText(identity, subId);
            // Setting the text moves the cursor to the end, so an edit that already agrees with
            // the form, such as the one being typed in, is left alone.
            if (edit->text() != text) edit->setText(text);
          });
        }
        blockColumn->addWidget(slot);
      }
      column->addWidget(block);
      blocks.emplace_back(block, type.value);
    }
    // The selected type drives both the combo box and the visible block. Slots in hidden blocks
    // are refreshed as well, so a shared text is already up to date when its block appears.
    refresh = [form = form_, identity = field, types, blocks, slotRefreshers] {
      const QString selected = form->selectedIdentityType(identity);
      const int index = types->findData(selected);
      if (types->currentIndex() != index) types->setCurrentIndex(index);
      for (const auto& [block, value] : blocks) block->setHidden(value != selected);
      for (const auto& refreshSlot : slotRefreshers) refreshSlot();
    };
  }
  auto* card = new AppSurface(body);
  card->setObjectName(field.id);
  return {&field, card, refresh};
}

// The heading and the nested fields share one box, so hiding the section hides its fields with it.
// Their values are refreshed through their own Controls, which is why the section returns no
// refresh function.
KycFieldControls::Control KycFieldControls::section(const KycFieldEntity& field) {
  auto* box = new QWidget;
  auto* column = kycColumn(box, 16);
  auto* heading = new QWidget;
  auto* headingColumn = kycColumn(heading, 4);
  headingColumn->setContentsMargins(0, 8, 0, 0);
  headingColumn->addWidget(new ThemedLabel(field.label, &kycBold));
  if (field.description && !field.description->isEmpty()) {
    auto* description = new ThemedLabel(*field.description, &GlobalThemeExtensions::bodyS);
    description->setWordWrap(true);
    headingColumn->addWidget(description);
  }
  column->addWidget(heading);
  // This re-enters build while the outer call is still looping. That works because the outer loop
  // walks the field list, not controls_, which grows here.
  if (field.fields) build(*field.fields, column);
  box->setObjectName(field.id);
  return {&field, box, {}};
}

}  // namespace qv
