#pragma once
// The controls of the level form, one per field kind, built once from the level's
// fields and refreshed from the form's state: a control never owns a value, so
// what was typed survives every refresh, also while its field is hidden.

#include <QDate>
#include <QWidget>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "features/kyc/domain/entities/kyc_level_entity.h"

class QAbstractButton;
class QCalendarWidget;
class QVBoxLayout;

namespace qv {

class Clock;
class KycLevelForm;
class ThemedLabel;

// The label with " *" after it when the field is required.
QString kycMarkedLabel(const KycFieldEntity& field);
// What an upload tile shows for a stored file address: the file's name (the
// address's last path segment, decoded), or the text itself when it names none.
QString kycUploadedFileName(const QString& address);
// The input-method hints standing for the keyboard of a text-like field.
Qt::InputMethodHints kycKeyboardFor(KycFieldType type);
// The lines a textarea starts with and the most it grows to.
std::pair<int, int> kycTextAreaLines(std::optional<qint64> rows);

// Text cut to at most a few lines, the last ending in an ellipsis when more was left.
class KycClampedText : public QWidget {
  Q_OBJECT
 public:
  explicit KycClampedText(int maxLines, QWidget* parent = nullptr);
  void setFullText(const QString& text);
  QString fullText() const { return text_; }
  // The text as it is shown now, lines joined by "\n".
  QString shownText() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void relayout();
  int maxLines_;
  QString text_;
  ThemedLabel* label_;
};

// The day picker of a date field: a calendar from 1 January 1900 to 1 January
// five years after this one, opening on the day the field holds, else on today.
class KycDatePickerPanel : public QWidget {
  Q_OBJECT
 public:
  KycDatePickerPanel(QDate today, std::optional<QDate> held, QWidget* parent = nullptr);
  QCalendarWidget* calendar() const { return calendar_; }
  QAbstractButton* okButton() const { return ok_; }

 private:
  QCalendarWidget* calendar_;
  QAbstractButton* ok_;
};

class KycFieldControls {
 public:
  // `clock` gives the day a date picker opens on.
  KycFieldControls(KycLevelForm* form, const Clock& clock);

  // Builds the controls of `fields` into `column`, sections' children inside their section.
  void build(const std::vector<KycFieldEntity>& fields, QVBoxLayout* column);
  // Shows the visible fields with the form's values, hides the others.
  void refresh();
  // The root widget of a field's control (none for an unknown id).
  QWidget* controlOf(const QString& fieldId) const;

 private:
  struct Control {
    const KycFieldEntity* field;
    QWidget* root;
    std::function<void()> refresh;
  };

  Control buildOne(const KycFieldEntity& field);
  Control textField(const KycFieldEntity& field);
  Control textArea(const KycFieldEntity& field);
  Control select(const KycFieldEntity& field);
  Control radio(const KycFieldEntity& field);
  Control multiSelect(const KycFieldEntity& field);
  Control checkbox(const KycFieldEntity& field);
  Control date(const KycFieldEntity& field);
  Control fileTile(const KycFieldEntity& field);
  Control identityCard(const KycFieldEntity& field);
  Control section(const KycFieldEntity& field);

  KycLevelForm* form_;
  const Clock& clock_;
  std::vector<Control> controls_;
};

}  // namespace qv
