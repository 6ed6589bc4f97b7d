/*
 * Fits a plain text editor's height to its text and turns Enter into either a signal or a line
 * break. Text changes and resizes both lead to fitHeight, which counts wrapped lines, clamps the
 * count and fixes the height. The signal carries no text, and the box keeps its content when it is
 * sent.
 */
#include "features/support/presentation/widgets/chat_text_box.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextLayout>

namespace qv {

ChatTextBox::ChatTextBox(const QString& hint, bool submitOnEnter, QWidget* parent)
    : QPlainTextEdit(parent), submitOnEnter_(submitOnEnter) {
  setPlaceholderText(hint);
  setTabChangesFocus(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  document()->setDocumentMargin(4);
  connect(this, &QPlainTextEdit::textChanged, this, &ChatTextBox::fitHeight);
  fitHeight();
}

int ChatTextBox::heightFor(int lines) const {
  const QMargins m = contentsMargins();
  // With 16 px line spacing and no contents margins, two lines give 32 + 8 + 4 = 44.
  return lines * fontMetrics().lineSpacing() + 2 * static_cast<int>(document()->documentMargin()) + m.top() +
         m.bottom() + 4;
}

QSize ChatTextBox::sizeHint() const {
  return {200, heightFor(visibleLines_)};
}

void ChatTextBox::fitHeight() {
  // Wrapped lines count: each block reports its laid-out line count.
  int lines = 0;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
    lines += std::max(1, block.layout() != nullptr ? block.layout()->lineCount() : 1);
  }
  const int fitted = std::clamp(lines, 1, kMaxLines);
  // setFixedHeight below can resize the box and so call this again; that second pass finds both
  // values settled and stops here.
  if (fitted == visibleLines_ && height() == heightFor(fitted)) return;
  visibleLines_ = fitted;
  setFixedHeight(heightFor(fitted));
  updateGeometry();
}

void ChatTextBox::resizeEvent(QResizeEvent* event) {
  QPlainTextEdit::resizeEvent(event);
  // A new width wraps the text differently, so the line count may change.
  fitHeight();
}

void ChatTextBox::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  // Ctrl+Enter submits in both modes. Submitting returns before the base class sees the key, so no
  // line break is inserted.
  const bool submits =
      submitOnEnter_ ? !(event->modifiers() & Qt::ShiftModifier) : (event->modifiers() & Qt::ControlModifier) != 0;
  if (enter && submits) {
    emit submitted();
    return;
  }
  QPlainTextEdit::keyPressEvent(event);
}

}  // namespace qv
