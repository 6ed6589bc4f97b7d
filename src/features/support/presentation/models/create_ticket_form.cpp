/*
 * Checks and collects what the ticket form sends. The two static checks share one length rule,
 * validate() stores their results for display, and params() builds the request without checking
 * anything, so validate() has to pass first.
 */
#include "features/support/presentation/models/create_ticket_form.h"

namespace qv {

namespace {

std::optional<QString> lengthError(const QString& text, qsizetype minimum, const QString& field) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return field + QStringLiteral(" is required");
  // Measured after trimming: "  Help " counts 4, below the subject's 5, and gives "Subject must be
  // at least 5 characters".
  if (trimmed.size() < minimum) {
    return field + QStringLiteral(" must be at least %1 characters").arg(minimum);
  }
  return std::nullopt;
}

}  // namespace

std::optional<QString> CreateTicketForm::subjectError(const QString& subject) {
  return lengthError(subject, kMinSubjectLength, QStringLiteral("Subject"));
}

std::optional<QString> CreateTicketForm::messageError(const QString& message) {
  return lengthError(message, kMinMessageLength, QStringLiteral("Message"));
}

bool CreateTicketForm::addTag(const QString& text) {
  const QString tag = text.trimmed();
  if (tag.isEmpty() || tags_.contains(tag, Qt::CaseSensitive)) return false;
  tags_.append(tag);
  return true;
}

void CreateTicketForm::removeTag(const QString& tag) {
  tags_.removeOne(tag);
}

bool CreateTicketForm::validate(const QString& subject, const QString& message) {
  // Both checks run before the result is combined, so two bad fields get their messages together.
  subjectMessage_ = subjectError(subject);
  messageMessage_ = messageError(message);
  return !subjectMessage_ && !messageMessage_;
}

CreateTicketParams CreateTicketForm::params(const QString& subject, const QString& message) const {
  return CreateTicketParams{subject.trimmed(), message.trimmed(), importance_, tags_};
}

}  // namespace qv
