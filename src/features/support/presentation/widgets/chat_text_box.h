#pragma once
// The multi-line text box of a conversation: one line high at first, growing with
// its text to four lines, then scrolling. Plain text only.

#include <QPlainTextEdit>

namespace qv {

class ChatTextBox : public QPlainTextEdit {
  Q_OBJECT
 public:
  static constexpr int kMaxLines = 4;

  // With `submitOnEnter`, Enter submits instead of starting a new line (Shift+Enter
  // still breaks the line); without it Enter breaks the line and Ctrl+Enter submits.
  explicit ChatTextBox(const QString& hint, bool submitOnEnter, QWidget* parent = nullptr);

  QString text() const { return toPlainText(); }
  void setText(const QString& text) { setPlainText(text); }
  // The lines the box is high now (1 .. 4).
  int visibleLines() const { return visibleLines_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 signals:
  void submitted();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void fitHeight();
  int heightFor(int lines) const;

  bool submitOnEnter_;
  int visibleLines_ = 1;
};

}  // namespace qv
