/*
 * Gives the auth fields their look and puts the cursor where typing should start. The decoration
 * functions install style sheets with rules for an "error" property, which setAuthFieldError()
 * switches later. Separately, focusFirstEmptyFieldOnShow() installs an event filter that uses
 * firstEmptyField() each time the page is shown.
 */
#include "features/auth/presentation/widgets/auth_decorations.h"

#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QStyle>

#include "core/theme/app_fonts.h"
#include "features/auth/presentation/widgets/auth_palette.h"

namespace qv {

namespace {

// Written as #AARRGGBB, so a translucent colour keeps its alpha; opaque red gives #ffff0000.
QString css(const QColor& c) {
  return c.name(QColor::HexArgb);
}

// QLineEdit draws its text this far inside its contents (a fixed margin of Qt's).
constexpr int kLineEditTextInset = 2;

// Qt style sheets take whole pixels; 1.6 px reads as 2 on a standard display.
QString underlineSheet(const QString& type) {
  // Line and bottom padding add up to 9 px in every state (1 + 8, or 2 + 7 with focus), so the
  // text does not jump. The last rule is needed because the plain error rule, coming after :focus
  // with equal weight, would pull a focused line back to 1 px.
  return QStringLiteral(
             "%1 { background: transparent; color: %2; border: none; border-bottom: 1px solid %3; border-radius: 0px;"
             " padding: 8px 0px 8px 0px; font-size: 15px; }"
             "%1:focus { border-bottom: 2px solid %4; padding-bottom: 7px; }"
             "%1[error=\"true\"] { border-bottom: 1px solid %5; }"
             "%1[error=\"true\"]:focus { border-bottom: 2px solid %5; padding-bottom: 7px; }")
      .arg(type, css(AuthPalette::text()), css(AuthPalette::line()), css(AuthPalette::navy()),
           css(AuthPalette::error()));
}

void setHintColour(QWidget* field) {
  QPalette p = field->palette();
  p.setColor(QPalette::PlaceholderText, AuthPalette::grey());
  p.setColor(QPalette::Text, AuthPalette::text());
  field->setPalette(p);
}

}  // namespace

void authUnderlineDecoration(QLineEdit* field, const QString& hint, QWidget* trailing) {
  field->setPlaceholderText(hint);
  field->setStyleSheet(underlineSheet(QStringLiteral("QLineEdit")));
  field->setFont(AppFonts::bodyLarge(AuthPalette::text()).font());
  setHintColour(field);
  if (trailing) {
    trailing->setMinimumSize(32, 32);
    auto* row = new QHBoxLayout(field);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch(1);
    row->addWidget(trailing, 0, Qt::AlignVCenter);
    // The layout places the button over the field but does not keep the text away from it; this
    // margin does. A 24 px wide hint gives 32 + 4 = 36, a 40 px one 44.
    field->setTextMargins(0, 0, qMax(32, trailing->sizeHint().width()) + 4, 0);
  }
}

void authUnderlineDecoration(QComboBox* menu, const QString& hint) {
  menu->setPlaceholderText(hint);
  // A line edit sets its text 2 px inside its frame; the menu's text starts there too,
  // so the values of a form stand in one column.
  menu->setStyleSheet(underlineSheet(QStringLiteral("QComboBox")) +
                      QStringLiteral("QComboBox { padding-left: %1px; }"
                                     "QComboBox::drop-down { border: none; width: 24px; }")
                          .arg(kLineEditTextInset));
  menu->setFont(AppFonts::bodyLarge(AuthPalette::text()).font());
  setHintColour(menu);
}

// The border is 1 px in every state, so no padding has to make up for it. The error rule stands
// last and so keeps its colour with focus too.
void authInputDecoration(QLineEdit* field) {
  field->setPlaceholderText(QStringLiteral("name@example.com"));
  field->setStyleSheet(
      QStringLiteral("QLineEdit { background: #FFFFFF; color: %1; border: 1px solid %2; border-radius: 28px;"
                     " padding: 0px 20px; font-size: 15px; }"
                     "QLineEdit:focus { border: 1px solid %3; }"
                     "QLineEdit[error=\"true\"] { border: 1px solid %4; }")
          .arg(css(AuthPalette::text()), css(AuthPalette::line()), css(AuthPalette::navy()),
               css(AuthPalette::error())));
  field->setFont(AppFonts::bodyLarge(AuthPalette::text()).font());
  // Exactly twice the radius, so the outline is a full pill.
  field->setFixedHeight(56);
  setHintColour(field);
}

void setAuthFieldError(QWidget* field, bool error) {
  // An unset property reads as false, so clearing a field that never had an error costs nothing.
  if (field->property("error").toBool() == error) return;
  field->setProperty("error", error);
  // Qt does not re-evaluate property selectors when a property changes; polishing again makes the
  // [error="true"] rules take effect.
  field->style()->unpolish(field);
  field->style()->polish(field);
  field->update();
}

namespace {

class FirstEmptyFieldFocus : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Returns false on every path, so the page still handles its own show event. The cast relies on
  // the filter being installed on widgets only.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Show) return false;
    auto* page = static_cast<QWidget*>(watched);
    QWidget* focused = page->focusWidget();
    // A visible line edit of the page that already has the focus keeps it, so showing the page
    // again does not move the cursor.
    if (focused && qobject_cast<QLineEdit*>(focused) && page->isAncestorOf(focused) && focused->isVisibleTo(page)) {
      return false;
    }
    if (QLineEdit* field = firstEmptyField(page)) field->setFocus(Qt::OtherFocusReason);
    return false;
  }
};

}  // namespace

QLineEdit* firstEmptyField(QWidget* page) {
  // The focus chain is the tab order: the order a user fills the form in.
  for (QWidget* w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
    auto* field = qobject_cast<QLineEdit*>(w);
    if (!field || !page->isAncestorOf(field)) continue;
    if (field->isVisibleTo(page) && field->isEnabled() && !field->isReadOnly() && field->text().isEmpty()) return field;
  }
  return nullptr;
}

void focusFirstEmptyFieldOnShow(QWidget* page) {
  // The page owns the filter, so both go together. Each call adds another filter; one per page is
  // enough.
  page->installEventFilter(new FirstEmptyFieldFocus(page));
}

}  // namespace qv
