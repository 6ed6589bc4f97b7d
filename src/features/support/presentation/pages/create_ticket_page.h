#pragma once
// The form that opens a support ticket: subject, priority, tags and message, in a
// column of the content width, and "Create Ticket" in a bar below it. Fields are
// checked only when the button is pressed. The page owns a ticket-list state
// holder of its own for the request; opened with PageStack::pushForResult<bool>,
// it closes with true once the ticket is created and with no result through its
// back button.

#include <QWidget>
#include <memory>

#include "features/support/presentation/bloc/support_tickets_bloc.h"
#include "features/support/presentation/models/create_ticket_form.h"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QAbstractButton;
class QToolButton;

namespace qv {

class CircularProgressIndicator;
class SupportChipFlow;
class ThemedLabel;

class CreateTicketPage : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kMessageLines = 8;
  static constexpr int kButtonHeight = 50;

  explicit CreateTicketPage(std::shared_ptr<SupportTicketsBloc> bloc, QWidget* parent = nullptr);

  SupportTicketsBloc& bloc() const { return *bloc_; }
  const CreateTicketForm& form() const { return form_; }
  QAbstractButton* backButton() const { return back_; }
  QLineEdit* subjectField() const { return subject_; }
  QComboBox* priorityBox() const { return priority_; }
  QLineEdit* tagField() const { return tagField_; }
  QToolButton* addTagButton() const { return addTag_; }
  SupportChipFlow* tagChips() const { return tagChips_; }
  QPlainTextEdit* messageField() const { return message_; }
  ThemedLabel* subjectError() const { return subjectError_; }
  ThemedLabel* messageError() const { return messageError_; }
  QPushButton* createButton() const { return create_; }
  CircularProgressIndicator* spinner() const { return spinner_; }

  // The tag field's text becomes a tag unless blank or already there.
  void addTag();
  void removeTag(const QString& tag);
  // Checks the fields and, when both pass, asks for the ticket.
  void submit();

 private:
  QWidget* buildForm();
  QWidget* buildSubmitBar();
  void onPriorityPicked(int index);
  void onStateChanged();
  void renderTags();
  void renderSubmitting();
  void renderErrors();

  std::shared_ptr<SupportTicketsBloc> bloc_;
  CreateTicketForm form_;
  QAbstractButton* back_;
  QLineEdit* subject_ = nullptr;
  QComboBox* priority_ = nullptr;
  QLineEdit* tagField_ = nullptr;
  QToolButton* addTag_ = nullptr;
  SupportChipFlow* tagChips_ = nullptr;
  QPlainTextEdit* message_ = nullptr;
  ThemedLabel* subjectError_ = nullptr;
  ThemedLabel* messageError_ = nullptr;
  QPushButton* create_ = nullptr;
  CircularProgressIndicator* spinner_ = nullptr;
};

}  // namespace qv
