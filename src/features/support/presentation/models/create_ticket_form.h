#pragma once
// What the ticket creation form holds besides its text fields, and its rules:
// the chosen priority, the tags in entry order, whether a creation is under way,
// and the messages of the fields that failed the last press of "Create Ticket".

#include <QStringList>
#include <optional>

#include "features/support/domain/entities/support_params.h"

namespace qv {

class CreateTicketForm {
 public:
  static constexpr int kMinSubjectLength = 5;
  static constexpr int kMinMessageLength = 10;

  // On the text without surrounding white space; none when it passes.
  static std::optional<QString> subjectError(const QString& subject);
  static std::optional<QString> messageError(const QString& message);

  TicketImportance importance() const { return importance_; }
  void setImportance(TicketImportance importance) { importance_ = importance; }

  const QStringList& tags() const { return tags_; }
  // Adds the trimmed text unless it is blank or already a tag (letter case
  // counts); true when added, so the tag field clears.
  bool addTag(const QString& text);
  // Takes the first equal tag out.
  void removeTag(const QString& tag);

  bool isSubmitting() const { return submitting_; }
  void setSubmitting(bool submitting) { submitting_ = submitting; }

  // Checks both fields and keeps their messages; true when both pass.
  bool validate(const QString& subject, const QString& message);
  const std::optional<QString>& subjectMessage() const { return subjectMessage_; }
  const std::optional<QString>& messageMessage() const { return messageMessage_; }

  // The request: trimmed texts, the chosen priority and the tags in entry order.
  CreateTicketParams params(const QString& subject, const QString& message) const;

 private:
  TicketImportance importance_ = TicketImportance::low;
  QStringList tags_;
  bool submitting_ = false;
  std::optional<QString> subjectMessage_;
  std::optional<QString> messageMessage_;
};

}  // namespace qv
